/*
 * Builds a one-triangle scene facing the observer with DXDrawInitialize and checks the corner
 * colours and positions ShadeScene writes: ambient plus directional plus emissive light, less
 * directional light on a turned face, and triangles with non-finite corners dropped.
 */
#include "maskwright/core/view_shading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace {

// One triangle facing the observer, in the scene as a load leaves it.
TModelScene FacingTriangle(std::uint32_t objColor, std::uint32_t lightColor) {
  TModelScene view;
  DXDrawInitialize(view, objColor, lightColor);
  const TVector3 v[3] = {{-1, -1, 0}, {1, -1, 0}, {0, 1, 0}};
  // Each face is a corner count followed by its indices; the trailing 0 ends the list.
  const std::uint32_t faces[] = {3, 0, 1, 2, 0};
  view.MeshBuilder->AddFaces(v, faces);
  return view;
}

TEST(ViewShading, FacingTriangleGetsAmbientDirectionalAndEmissiveLight) {
  // Model colour (255, 128, 0), ambient (51, 51, 51).
  TModelScene view = FacingTriangle(0x0080FF, 0x333333);
  TShadedMesh mesh;
  ShadeScene(view, mesh);
  ASSERT_EQ(mesh.Triangles(), 1u);
  // Ambient 0x33 is 51/255 = 0.2; with 0.85 directional, red reaches 1.0 × 1.05 + 0.05 = 1.1 and
  // is clamped to 1, while blue gets only the 0.05.
  const float light = 0.2f + 0.85f;
  EXPECT_NEAR(mesh.colours[0], std::min(1.0f * light + 0.05f, 1.0f), 1e-5);
  EXPECT_NEAR(mesh.colours[1], 128 / 255.0f * light + 0.05f, 1e-5);
  EXPECT_NEAR(mesh.colours[2], 0.05f, 1e-5);
  EXPECT_FLOAT_EQ(mesh.positions[2], 15.0f) << "placed by the model frame";
}

TEST(ViewShading, TurnedAwayFaceGetsLessOfTheDirectionalLight) {
  TModelScene view = FacingTriangle(0xFFFFFF, 0);
  // A 60° turn about y; with light colour 0 there is no ambient term, so white becomes 0.85 × 0.5
  // plus the 0.05 emissive.
  view.ModelFrame->SetRotation(0, 1, 0, static_cast<float>(std::numbers::pi / 3));
  view.Scene.Move(1.0);
  TShadedMesh mesh;
  ShadeScene(view, mesh);
  ASSERT_EQ(mesh.Triangles(), 1u);
  EXPECT_NEAR(mesh.colours[0], 0.85f * 0.5f + 0.05f, 1e-4) << "cos 60 degrees";
}

TEST(ViewShading, TrianglesWithoutFiniteCornersAreLeftOut) {
  TModelScene view = FacingTriangle(0xFFFFFF, 0);
  const float inf = std::numeric_limits<float>::infinity();
  const TVector3 v[3] = {{inf, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  const std::uint32_t faces[] = {3, 0, 1, 2, 0};
  view.MeshBuilder->AddFaces(v, faces);
  TShadedMesh mesh;
  ShadeScene(view, mesh);
  // The second AddFaces adds a face with an infinite corner; only the first triangle's three
  // corners, nine floats, remain.
  EXPECT_EQ(mesh.Triangles(), 1u);
  EXPECT_EQ(mesh.positions.size(), 9u);
}

}  // namespace
