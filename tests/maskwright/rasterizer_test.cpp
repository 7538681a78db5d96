/*
 * Tests the rasteriser that draws the model into an 8-bit depth mask, where nearer surfaces are
 * brighter and the background is 0, and the preview sampled from that mask. The fixture sets up a
 * 100 x 100 picture and adds triangles to the mesh builder one at a time. Render runs RenderObject
 * and then PrepareRaster again to learn the scale in use, which At needs to turn scene points into
 * mask pixels. Status text, progress and event pumps are recorded by the TRecordingHost for
 * checking.
 */
#include "maskwright/core/rasterizer.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "maskwright/core/model_3ds_writer.h"
#include "maskwright/core/reader_3ds.h"
#include "test_support.h"

namespace {

using TTri = std::array<TVector3, 3>;

class RasterizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DXDrawInitialize(core_.View, core_.ObjColor, core_.LightColor);
    core_.PicWidth = core_.PicHeight = 100;
  }
  void Add(const std::vector<TTri>& tris) {
    for (const TTri& t : tris) {
      // Each triangle is added on its own, with the same index list over its three corners.
      const std::uint32_t face[] = {3, 0, 1, 2, 0};
      core_.View.MeshBuilder->AddFaces(t, face);
    }
  }
  // The mask pixel under the scene point (x, y) of the model frame at its load place.
  int At(double x, double y) const {
    const double s = scale_;
    // Scene units scale by s about the picture centre. Rows count from the top, so the row is
    // flipped: with 100 rows, y = 0 maps to row 50 and higher y maps to smaller rows.
    const int c = static_cast<int>(std::nearbyint(x * s + core_.PicWidth * 0.5));
    const int r = static_cast<int>(std::nearbyint(y * s + core_.PicHeight * 0.5));
    return core_.Mask.ScanLine(core_.PicHeight - r)[c];
  }
  int Count(int value) const {
    int n = 0;
    for (int y = 0; y < core_.Mask.Height(); ++y)
      for (int x = 0; x < core_.Mask.Width(); ++x) n += core_.Mask.ScanLine(y)[x] == value;
    return n;
  }
  void Render() {
    RenderObject(core_, host_);
    TRasterParams p;
    if (PrepareRaster(core_, p)) scale_ = p.s;
  }

  TMaskCore core_;
  TRecordingHost host_;
  double scale_ = 0;
};

const TTri kNear = {{{-2, -2, -1}, {2, -2, -1}, {-2, 2, -1}}};         // where x + y <= 0
const TTri kFar = {{{-2, -2, 0}, {2, -2, 0}, {2, 2, 0}}};              // where y <= x
const TTri kDepthMark = {{{-3, 3, 1}, {-2.9f, 3, 1}, {-3, 2.9f, 1}}};  // makes the range -1..1

TEST_F(RasterizerTest, NearerSurfaceWinsInEitherOrder) {
  for (bool nearFirst : {true, false}) {
    SetUp();
    Add(nearFirst ? std::vector<TTri>{kNear, kFar, kDepthMark}
                  : std::vector<TTri>{kFar, kNear, kDepthMark});
    Render();
    // The mark fixes the depth range at -1..1. Near (z = -1) maps to 255, far (z = 0) to the
    // middle, and the background stays 0, whatever order the faces are added in.
    EXPECT_EQ(At(0, -1.5), 255) << "overlap, near first: " << nearFirst;
    EXPECT_EQ(At(1.5, 0.5), 127) << "far only";  // 255 - round(127.5)
    EXPECT_EQ(At(-1.5, 0.5), 255) << "near only";
    EXPECT_EQ(At(-1.5, 1.9), 0) << "background";
  }
}

TEST_F(RasterizerTest, SceneRightAndUpAreMaskRightAndUp) {
  // Only the upper-right quadrant of the scene holds a visible face; the mark at the far end
  // of the depth range stays 0.
  Add({{{{0.5f, 0.5f, -1}, {2, 0.5f, -1}, {0.5f, 2, -1}}},
       {{{-2, -2, 1}, {-1.9f, -2, 1}, {-2, -1.9f, 1}}}});
  Render();
  int upperRight = 0, elsewhere = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      if (core_.Mask.ScanLine(y)[x] != 0) (x > 50 && y < 50 ? upperRight : elsewhere)++;
  EXPECT_GT(upperRight, 100);
  EXPECT_EQ(elsewhere, 0);
}

// A closed cuboid, w along x, h along y, d along z, centred on the origin.
std::vector<TTri> Cuboid(float w, float h, float d) {
  static constexpr int kFaces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6},
                                        {0, 1, 4}, {1, 5, 4}, {2, 6, 3}, {3, 6, 7},
                                        {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  std::vector<TTri> tris;
  auto corner = [&](int k) {
    return TVector3{(k & 1) ? w / 2 : -w / 2, (k & 2) ? h / 2 : -h / 2, (k & 4) ? d / 2 : -d / 2};
  };
  for (const auto& f : kFaces) tris.push_back({corner(f[0]), corner(f[1]), corner(f[2])});
  return tris;
}

std::pair<int, int> ColumnSpan(const TDIB& mask) {
  int first = -1, last = -1;
  for (int x = 0; x < mask.Width(); ++x)
    for (int y = 0; y < mask.Height(); ++y)
      if (mask.ScanLine(y)[x] != 0) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

TEST_F(RasterizerTest, FitsTheLargestExtentAndShrinksWithDistance) {
  Add(Cuboid(9, 2, 4));
  core_.PicWidth = 640;
  core_.PicHeight = 480;
  // At z = 15 the 9-unit width spans 0.8 · 480 = 384 pixels, the fit checked in
  // FitUsesTheSmallerSide. At twice the distance it halves to 192.
  for (const auto& [z, span] : {std::pair{15.0f, 384}, std::pair{30.0f, 192}}) {
    core_.View.ModelFrame->SetPosition(0, 0, z);
    Render();
    const auto [first, last] = ColumnSpan(core_.Mask);
    EXPECT_EQ(last - first, span) << "at z = " << z;
    EXPECT_EQ(first + last, 640) << "centred";
  }
}

TEST_F(RasterizerTest, FitUsesTheSmallerSide) {
  Add(Cuboid(9, 2, 4));
  const struct {
    int W, H;
    double s;
  } cases[] = {{640, 480, 0.8 * 480 / 9}, {300, 500, 0.8 * 300 / 9}, {400, 400, 0.8 * 400 / 9}};
  for (const auto& c : cases) {
    core_.PicWidth = c.W;
    core_.PicHeight = c.H;
    // PrepareRaster runs here without RenderObject, so the matrix and box it uses are set by hand.
    core_.ModelMatrix = core_.View.ModelFrame->GetTransform();
    core_.ModelBox = TransformBox(core_.View.MeshBuilder->GetBox(), core_.ModelMatrix);
    TRasterParams p;
    ASSERT_TRUE(PrepareRaster(core_, p));
    EXPECT_NEAR(p.s, c.s, 1e-4) << c.W << "x" << c.H;
  }
}

TEST_F(RasterizerTest, TopRowIsNeverDrawn) {
  Add(Cuboid(9, 9, 9));
  core_.View.ModelFrame->SetPosition(0, 0, 3);  // five times nearer: fills the mask
  Render();
  for (int x = 0; x < 100; ++x) {
    // Row 0 stays 0 even though the cuboid covers the whole picture. The front face lies at the
    // nearest depth, so row 1 is already 255.
    ASSERT_EQ(core_.Mask.ScanLine(0)[x], 0) << x;
    ASSERT_EQ(core_.Mask.ScanLine(1)[x], 255) << x;
  }
  EXPECT_EQ(core_.Mask.BitCount(), 8);
  EXPECT_EQ(core_.Mask.ColorTable(), GreyRamp());
}

TEST_F(RasterizerTest, DegenerateModelsGiveAnAllZeroMask) {
  const struct {
    const char* what;
    std::vector<TTri> tris;
    float z;
  } cases[] = {
      {"no faces", {}, 15},
      {"flat, facing the observer", {{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}}, 15},
      {"at the observer", Cuboid(2, 2, 2), 0},
      {"behind the observer", Cuboid(2, 2, 2), -5},
  };
  for (const auto& c : cases) {
    SetUp();
    Add(c.tris);
    core_.View.ModelFrame->SetPosition(0, 0, c.z);
    // Cleared so the test can see Render set it again, even when nothing is drawn.
    core_.MaskReady = false;
    Render();
    EXPECT_EQ(Count(0), 100 * 100) << c.what;
    EXPECT_TRUE(core_.MaskReady) << c.what;
  }
}

TEST_F(RasterizerTest, EdgeOnFacesAreSkipped) {
  const TTri sloped = {{{-2, -2, -1}, {2, -2, -1}, {0, 2, 1}}};
  const TTri edgeOn = {{{0, -2, -3}, {0, 2, -3}, {0, 0, 3}}};  // in the yz plane, nearer
  Add({sloped});
  core_.ModelBox = {{-2, -2, 12}, {2, 2, 18}};
  core_.ExportOpen = true;  // the same box for both renders
  Render();
  const TDIB alone = core_.Mask;
  Add({edgeOn});
  Render();
  // The edge-on triangle projects to a line. Though it is nearer, it must leave the mask exactly
  // as the sloped face drew it alone.
  EXPECT_TRUE(core_.Mask == alone);
}

TEST_F(RasterizerTest, DepthsOutsideAFixedBoxSaturate) {
  // Depth grows with height (z = y); the export box covers only z -1..1 of the model's -2..2.
  Add({{{{-2, -2, -2}, {2, -2, -2}, {0, 2, 2}}}});
  core_.ExportOpen = true;
  // With the model at z = 15, this box covers depths -1..1 relative to it. The point at y = -1.8
  // (z = -1.8) clamps to 255, and y = 1.5 clamps to 0.
  core_.ModelBox = {{-2, -2, 14}, {2, 2, 16}};
  Render();
  EXPECT_EQ(At(0, -1.8), 255) << "nearer than the range";
  EXPECT_EQ(At(0, 1.5), 0) << "farther than the range";
  int previous = 256;
  // Between the clamps, the value may only fall as y, and with it depth, grows.
  for (double y = -1.9; y < 1.9; y += 0.05) {
    EXPECT_LE(At(0, y), previous) << "depth falls off monotonically at y = " << y;
    previous = At(0, y);
  }
}

TEST_F(RasterizerTest, ReportsProgressAndStatus) {
  Add(Cuboid(2, 2, 2));
  Add(Cuboid(1, 1, 1));  // 24 faces
  Render();
  // With 24 faces the host must see at least as many event pumps as faces. Progress must be
  // reported at least 10 times and end at 0.
  EXPECT_EQ(host_.status[2].front(), "Processing faces...");
  EXPECT_EQ(host_.Last(2), "Drawing...");
  EXPECT_EQ(host_.progress.back(), 0);
  EXPECT_GE(host_.progress.size(), 10u);
  EXPECT_GE(host_.pumps, 24);
}

// A fine mesh is drawn by several threads, each into a mask of its own; the joined mask must be
// the one a single thread draws, overlaps between the threads' faces included.
TEST_F(RasterizerTest, ManyFacesGiveTheSameMaskOnAnyNumberOfThreads) {
  core_.PicWidth = 320;
  core_.PicHeight = 240;
  std::vector<TTri> tris;
  std::uint32_t seed = 7;
  // A fixed linear congruential step from seed 7 makes the same mesh on every run. The top 24
  // bits, scaled to [0, 1), give a value in [-range/2, range/2).
  const auto next = [&seed](float range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / 16777216.0f * range - range / 2;
  };
  for (int i = 0; i < 13000; ++i) {
    const TVector3 a{next(8), next(6), next(4)};
    tris.push_back({a, {a.x + 0.3f + next(0.2f), a.y + next(0.3f), a.z + next(1)},
                    {a.x + next(0.3f), a.y + 0.3f + next(0.2f), a.z + next(1)}});
  }
  Add(tris);
  const int threads = omp_get_max_threads();
  std::vector<TDIB> masks;
  for (int n : {1, 2, 3}) {
    // The thread count is forced for each render and restored after the loop. The host is reset so
    // each run's progress and errors are checked on their own.
    omp_set_num_threads(n);
    host_ = TRecordingHost();
    Render();
    masks.push_back(core_.Mask);
    EXPECT_EQ(host_.progress.back(), 0) << n;
    EXPECT_GE(host_.progress.size(), 10u) << n;
    EXPECT_TRUE(host_.errors.empty()) << n;
  }
  omp_set_num_threads(threads);
  // Count reads the last, three-thread mask; these bounds make sure the comparison covers both
  // drawn pixels and background.
  EXPECT_GT(Count(0), 1000) << "background left";
  EXPECT_LT(Count(0), 320 * 240 - 10000) << "a mask worth comparing";
  for (std::size_t k = 1; k < masks.size(); ++k)
    for (int y = 0; y < 240; ++y)
      ASSERT_EQ(0, std::memcmp(masks[0].ScanLine(y), masks[k].ScanLine(y), 320))
          << "threads " << k + 1 << ", row " << y;
}

TEST(PreviewSizeTest, ShrinksOnlyMasksLargerThanTheScreen) {
  const struct {
    int W, H, pw, ph;
  } cases[] = {{640, 480, 640, 480},     {800, 600, 800, 600},   {2000, 1000, 1024, 512},
               {1000, 2000, 1000, 2000}, {1500, 3000, 384, 768}, {10000, 100, 10000, 100}};
  for (const auto& c : cases) {
    int pw = 0, ph = 0;
    // The shrunk cases keep the aspect ratio: 2000 x 1000 becomes 1024 x 512, and 1500 x 3000
    // becomes 384 x 768. The other sizes come back unchanged.
    PreviewSize(c.W, c.H, 250, 250, 1024, 768, pw, ph);
    EXPECT_EQ(pw, c.pw) << c.W << "x" << c.H;
    EXPECT_EQ(ph, c.ph) << c.W << "x" << c.H;
  }
}

TEST_F(RasterizerTest, PreviewSamplesTheMaskAndReportsItsSize) {
  Add(Cuboid(4, 4, 4));
  core_.PicWidth = 2000;
  core_.PicHeight = 1000;
  Render();
  UpdatePreview(core_, host_);
  EXPECT_EQ(host_.Last(2), "2000 x 1000 depth mask ready");
  EXPECT_EQ(core_.Mask.Width(), 2000);
  ASSERT_EQ(core_.Preview.Width(), 1024);
  ASSERT_EQ(core_.Preview.Height(), 512);
  for (int y : {0, 100, 256, 511})
    for (int x : {0, 300, 512, 1023})
      EXPECT_EQ(core_.Preview.ScanLine(y)[x], core_.Mask.ScanLine(y * 1000 / 512)[x * 2000 / 1024]);
}

TEST_F(RasterizerTest, NoPreviewWithoutAMask) {
  // No Render has run, so the mask is empty. The preview must stay empty and panel 2 must get no
  // status.
  UpdatePreview(core_, host_);
  EXPECT_TRUE(core_.Preview.Empty());
  EXPECT_TRUE(host_.status[2].empty());
}

}  // namespace
