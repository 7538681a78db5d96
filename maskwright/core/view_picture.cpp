/*
 * Draws the shaded picture with the same coverage rule the mask uses. Each triangle is placed by
 * the raster matrix and given one colour by TFaceShader. A pixel is then painted only where that
 * triangle's grey beats the grey already kept there, so the face with the largest grey, which the
 * mask also keeps, sets its colour.
 */
#include "maskwright/core/view_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "maskwright/core/rasterizer.h"
#include "maskwright/core/triangle_scan.h"
#include "maskwright/core/view_shading.h"

namespace {

std::uint8_t Byte(float channel) {
  // Clamps a 0..1 channel, then rounds it to 0..255: 0.5 gives 128, and 1.2 gives 255.
  return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

TDIB RenderViewPicture(const TMaskCore& core) {
  TDIB picture;
  picture.SetSize(core.PicWidth, core.PicHeight, 24);  // black: the background
  TRasterParams p;
  if (!core.View.MeshBuilder || !PrepareRaster(core, PlacementNow(core), p)) return picture;
  // The grey each pixel keeps, by the mask's own rule: the larger grey wins, 0 stays background.
  std::vector<std::uint8_t> depth(static_cast<std::size_t>(p.W) * p.H, 0);
  const TFaceShader shader(core.View);
  const TMeshBuilder& mesh = *core.View.MeshBuilder;
  const auto vertices = mesh.Vertices();
  for (const TTriangle& t : mesh.Triangles()) {
    const TPoint3d a = TransformPoint(vertices[t[0]], p.M), b = TransformPoint(vertices[t[1]], p.M),
                   c = TransformPoint(vertices[t[2]], p.M);
    const std::array<float, 3> rgb = shader.Colour(a, b, c);
    // A 24-bit DIB pixel is stored blue, green, red, so the shader's channels go in reverse.
    const std::uint8_t bgr[3] = {Byte(rgb[2]), Byte(rgb[1]), Byte(rgb[0])};
    ScanTriangle(p, a, b, c, [&](int row, int col, std::uint8_t g) {
      std::uint8_t& kept = depth[static_cast<std::size_t>(row) * p.W + col];
      // A grey of 0 or a tie never overwrites, so background stays black and the first face drawn
      // keeps a tie.
      if (g <= kept) return;
      kept = g;
      std::uint8_t* pixel = picture.ScanLine(row) + col * 3;
      pixel[0] = bgr[0], pixel[1] = bgr[1], pixel[2] = bgr[2];
    });
  }
  return picture;
}
