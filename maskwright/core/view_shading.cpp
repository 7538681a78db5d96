/*
 * Gives each face one colour: the mesh colour times the ambient light plus the directional light
 * scaled by how squarely the face looks along z, then a small emissive amount on top. TFaceShader
 * reads the lights and the colour once when it is built, and Colour is then called per triangle by
 * ShadeScene and by the picture renderer. ShadeScene flattens the model frame's mesh into position
 * and colour arrays, with three corners per triangle and the same colour at each.
 */
#include "maskwright/core/view_shading.h"

#include <algorithm>
#include <cmath>

namespace {

// Added to every channel after lighting, so an unlit face still shows at 0.05 and is never black.
constexpr float kEmissive = 0.05f;

struct TLighting {
  TVector3 ambient;
  TVector3 directional;
};

TLighting SceneLights(const TModelScene& view) {
  TLighting l;
  // Only the first ambient light of the scene and the first directional light of the light frame
  // count. When one is missing, its member stays default-constructed.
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
  // fabs lights both sides of a face alike. A normal of (0, 0, 2) gives 1, a face seen edge-on
  // gives 0, and a face with no area gives 0 instead of a division by zero.
  return length > 0 ? std::fabs(nz) / length : 0.0;
}

}  // namespace

TFaceShader::TFaceShader(const TModelScene& view) {
  const TLighting light = SceneLights(view);
  ambient_ = light.ambient;
  directional_ = light.directional;
  if (view.MeshBuilder) colour_ = view.MeshBuilder->Color();
}

std::array<float, 3> TFaceShader::Colour(const TPoint3d& a, const TPoint3d& b,
                                         const TPoint3d& c) const {
  const double facing = Facing(a, b, c);
  const double rgb[3] = {colour_.x * (ambient_.x + directional_.x * facing),
                         colour_.y * (ambient_.y + directional_.y * facing),
                         colour_.z * (ambient_.z + directional_.z * facing)};
  std::array<float, 3> out;
  for (int i = 0; i < 3; ++i) out[i] = std::min(static_cast<float>(rgb[i]) + kEmissive, 1.0f);
  return out;
}

void ShadeScene(const TModelScene& view, TShadedMesh& out) {
  out.positions.clear();
  out.colours.clear();
  if (!view.MeshBuilder || !view.ModelFrame) return;
  const TMeshBuilder& mesh = *view.MeshBuilder;
  const TMatrix4 m = view.ModelFrame->GetTransform();
  const TFaceShader shader(view);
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
    const std::array<float, 3> rgb = shader.Colour(p[0], p[1], p[2]);
    for (const TPoint3d& q : p) {
      out.positions.insert(out.positions.end(), {static_cast<float>(q.x), static_cast<float>(q.y),
                                                 static_cast<float>(q.z)});
      out.colours.insert(out.colours.end(), rgb.begin(), rgb.end());
    }
  }
}
