#pragma once
// What the 3D view draws, worked out without a window: every triangle of the model in scene
// coordinates with one colour, lit by the scene's directional light (which shines along +z, away
// from the observer) and its ambient light, both sides alike. The OpenGL view and the plain
// stand-in draw the same triangles, so they show the same model.
#include <array>
#include <vector>

#include "maskwright/core/scene.h"

struct TShadedMesh {
  std::vector<float> positions;  // 9 per triangle: x, y, z of its three corners
  std::vector<float> colours;    // 9 per triangle: the same r, g, b (0..1) at each corner
  std::size_t Triangles() const { return positions.size() / 9; }
};

// Half the height (or width, whichever is smaller) of the view at distance 1 from the observer.
inline constexpr double kViewField = 0.5;
inline constexpr double kFrontPlane = 1.0;

// The colour (r, g, b, 0..1) of one face of the model under the scene's lights, from its corners
// in scene coordinates; never below the emissive light, so never black.
class TFaceShader {
 public:
  explicit TFaceShader(const TModelScene& view);
  std::array<float, 3> Colour(const TPoint3d& a, const TPoint3d& b, const TPoint3d& c) const;

 private:
  TVector3 colour_, ambient_, directional_;
};

// Fills `out` from the model frame's mesh as it is placed now; triangles with a corner that is not
// finite are left out.
void ShadeScene(const TModelScene& view, TShadedMesh& out);
