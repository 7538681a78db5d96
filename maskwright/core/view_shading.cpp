#include "maskwright/core/view_shading.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kEmissive = 0.05f;

struct TLighting {
  TVector3 ambient;
  TVector3 directional;
};

TLighting SceneLights(const TModelScene& view) {
  TLighting l;
  for (const auto& light : view.Scene.GetLights())
    if (light->GetType() == TLightType::Ambient) {
      l.ambient = {light->Red(), light->Green(), light->Blue()};
      break;
    }
  if (view.LightFrame)
    for (const auto& light : view.LightFrame->GetLights())
      if (light->GetType() == TLightType::Directional) {
        l.directional = {light->Red(), light->Green(), light->Blue()};
        break;
      }
  return l;
}

// How much of the directional light a face gets: the cosine between its normal and the view axis.
double Facing(const TPoint3d& a, const TPoint3d& b, const TPoint3d& c) {
  const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
  const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
  const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  return length > 0 ? std::fabs(nz) / length : 0.0;
}

}  // namespace

void ShadeScene(const TModelScene& view, TShadedMesh& out) {
  out.positions.clear();
  out.colours.clear();
  if (!view.MeshBuilder || !view.ModelFrame) return;
  const TMeshBuilder& mesh = *view.MeshBuilder;
  const TMatrix4 m = view.ModelFrame->GetTransform();
  const TLighting light = SceneLights(view);
  const TVector3 colour = mesh.Color();
  const auto vertices = mesh.Vertices();
  out.positions.reserve(mesh.Triangles().size() * 9);
  out.colours.reserve(mesh.Triangles().size() * 9);
  for (const TTriangle& t : mesh.Triangles()) {
    const TPoint3d p[3] = {TransformPoint(vertices[t[0]], m), TransformPoint(vertices[t[1]], m),
                           TransformPoint(vertices[t[2]], m)};
    if (!std::all_of(p, p + 3, [](const TPoint3d& q) {
          return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z);
        }))
      continue;
    const double facing = Facing(p[0], p[1], p[2]);
    const float rgb[3] = {
        static_cast<float>(colour.x * (light.ambient.x + light.directional.x * facing)),
        static_cast<float>(colour.y * (light.ambient.y + light.directional.y * facing)),
        static_cast<float>(colour.z * (light.ambient.z + light.directional.z * facing))};
    for (const TPoint3d& q : p) {
      out.positions.insert(out.positions.end(), {static_cast<float>(q.x), static_cast<float>(q.y),
                                                 static_cast<float>(q.z)});
      for (float channel : rgb) out.colours.push_back(std::min(channel + kEmissive, 1.0f));
    }
  }
}
