#include "maskwright/core/view_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "maskwright/core/model_3ds_writer.h"
#include "maskwright/core/placement.h"
#include "maskwright/core/rasterizer.h"
#include "maskwright/core/reader_3ds.h"
#include "maskwright/core/view_shading.h"
#include "test_support.h"

namespace {

struct TStep {
  enum { kRotate, kMove, kExportBox } kind;
  float x, y, z;
};

// The model loaded as the window and the command line load it.
void LoadTorus(TMaskCore& core, const TTempDir& dir) {
  TQuietMaskHost host;
  const std::string model = dir.Write("torus.3ds", Encode3DS(MakeTorus(3, 1.2f, 24, 12)));
  LoadModel(core, host, model);
  core.ModelLoaded = true;
  CaptureLoadedModel(core);
}

// "where mask pixel (x, y) is not 0" and "where the picture is not background" must be the
// same set: each shaded pixel lies where its depth lies.
int Misaligned(const TDIB& mask, const TDIB& picture, int& covered) {
  int wrong = 0;
  covered = 0;
  for (int y = 0; y < mask.Height(); ++y)
    for (int x = 0; x < mask.Width(); ++x) {
      const bool depth = mask.ScanLine(y)[x] != 0;
      const bool shaded = picture.PixelColor(x, y) != kViewPictureBackground;
      covered += depth;
      wrong += depth != shaded;
    }
  return wrong;
}

TEST(ViewPicture, LiesExactlyOnTheMaskOfTheSamePlacement) {
  const struct {
    const char* what;
    int width, height;
    std::vector<TStep> steps;
    bool empty;  // nothing of the model in the picture
  } cases[] = {
      {"as loaded", 640, 480, {}, false},
      {"tall, narrow picture", 100, 300, {}, false},
      {"turned about x and y",
       320,
       240,
       {{TStep::kRotate, 1, 0, 0}, {TStep::kRotate, 0, 1, 0}, {TStep::kRotate, 0, 1, 0}},
       false},
      {"turned about z, moved nearer",
       200,
       200,
       {{TStep::kRotate, 0, 0, 1}, {TStep::kMove, 0, 0, -5}},
       false},
      {"moved half out at the right", 240, 160, {{TStep::kMove, 4, 0.5f, 0}}, false},
      {"moved far away", 160, 120, {{TStep::kMove, 0, 0, 40}}, false},
      {"export's fixed depth range",
       200,
       150,
       {{TStep::kExportBox, 0, 0, 0}, {TStep::kRotate, 1, 1, 0}},
       false},
      {"outside the picture", 160, 120, {{TStep::kMove, 40, 0, 0}}, true},
      {"behind the observer", 160, 120, {{TStep::kMove, 0, 0, -16}}, true},
  };
  TTempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TMaskCore core;
    TQuietMaskHost host;
    LoadTorus(core, dir);
    core.PicWidth = c.width;
    core.PicHeight = c.height;
    for (const TStep& s : c.steps) {
      if (s.kind == TStep::kRotate) RotateModel(core, host, s.x, s.y, s.z);
      if (s.kind == TStep::kMove) MoveModel(core, host, s.x, s.y, s.z);
      if (s.kind == TStep::kExportBox) {
        core.ExportOpen = true;
        GetMaxBox(core, true, false, true);
      }
    }
    // Made before the mask, to show it needs no render first.
    const TDIB picture = RenderViewPicture(core);
    RenderObject(core, host);
    ASSERT_EQ(picture.Width(), c.width);
    ASSERT_EQ(picture.Height(), c.height);
    EXPECT_EQ(picture.BitCount(), 24);
    int covered = 0;
    EXPECT_EQ(Misaligned(core.Mask, picture, covered), 0);
    if (c.empty)
      EXPECT_EQ(covered, 0);
    else
      EXPECT_GT(covered, 50);
  }
}

// A front triangle over a back one tilted away: where both lie the picture shows the front
// face's colour, as the mask keeps the front face's depth; each in the view's own shading.
TEST(ViewPicture, EachPixelTakesTheColourOfTheFaceWhoseDepthTheMaskKeeps) {
  TMaskCore core;
  DXDrawInitialize(core.View, 0x808080, 0);  // grey enough that no channel saturates
  core.PicWidth = core.PicHeight = 100;
  const TVector3 v[] = {
      {-2, -2, -1}, {2, -2, -1}, {-2, 2, -1},  // front, facing the observer: x + y <= 0
      {-2, -2, 0},  {2, -2, 2},  {2, 2, 2},    // back, tilted about y: y <= x
  };
  const std::uint32_t faces[] = {3, 3, 4, 5, 3, 0, 1, 2, 0};  // back face drawn first
  core.View.MeshBuilder->AddFaces(v, faces);
  TShadedMesh shaded;
  ShadeScene(core.View, shaded);
  ASSERT_EQ(shaded.Triangles(), 2u);
  auto colour = [&](int t) {
    const float* c = shaded.colours.data() + t * 9;
    auto byte = [](float f) { return static_cast<TColor>(std::lround(f * 255)); };
    return byte(c[0]) | byte(c[1]) << 8 | byte(c[2]) << 16;
  };
  const TColor back = colour(0), front = colour(1);
  ASSERT_NE(back, front);

  const TDIB picture = RenderViewPicture(core);
  TQuietMaskHost host;
  RenderObject(core, host);
  TRasterParams p;
  ASSERT_TRUE(PrepareRaster(core, p));
  auto at = [&](double x, double y) {
    const int col = static_cast<int>(std::nearbyint(x * p.s + 50));
    const int row = 100 - static_cast<int>(std::nearbyint(y * p.s + 50));
    return picture.PixelColor(col, row);
  };
  EXPECT_EQ(at(0, -1.5), front) << "both faces: the nearer one";
  EXPECT_EQ(at(-1.5, 0.5), front) << "front face only";
  EXPECT_EQ(at(1.5, 0.5), back) << "back face only";
  EXPECT_EQ(at(-1.5, 1.9), kViewPictureBackground) << "no face";
  int covered = 0;
  EXPECT_EQ(Misaligned(core.Mask, picture, covered), 0);
  std::set<TColor> colours;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) colours.insert(picture.PixelColor(x, y));
  EXPECT_EQ(colours, (std::set<TColor>{kViewPictureBackground, front, back}));
}

// The window saves a picture while the user's mask is on screen: the picture leaves the mask,
// the captured placement and the export's box alone.
TEST(ViewPicture, LeavesTheCoreAsItWas) {
  TTempDir dir;
  TMaskCore core;
  TQuietMaskHost host;
  LoadTorus(core, dir);
  RenderObject(core, host);
  const TDIB mask = core.Mask;
  const TMatrix4 matrix = core.ModelMatrix;
  RotateModel(core, host, 1, 0, 0);
  const TDIB picture = RenderViewPicture(core);
  EXPECT_TRUE(core.Mask == mask);
  EXPECT_EQ(core.ModelMatrix, matrix);
  // No model at all: an all-background picture of the asked size.
  TMaskCore none;
  none.PicWidth = 120;
  none.PicHeight = 90;
  const TDIB blank = RenderViewPicture(none);
  ASSERT_EQ(blank.Width(), 120);
  ASSERT_EQ(blank.Height(), 90);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 120; ++x) ASSERT_EQ(blank.PixelColor(x, y), kViewPictureBackground);
}

}  // namespace
