// The second model reader: every format gives the model the 3DS reader gives, the right way round,
// assembled from its parts, with its front sides kept; damaged and empty files say why.
#include "maskwright/core/reader_assimp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "maskwright/core/model_3ds_writer.h"
#include "maskwright/core/model_reader.h"
#include "maskwright/core/rasterizer.h"
#include "maskwright/core/reader_3ds.h"
#include "model_files.h"
#include "platform/errors.h"
#include "test_support.h"

namespace {

using modelfile::AddRect;
using modelfile::LRelief;
using modelfile::TModel;

// The same model as a 3DS file stores it: z is the height there and y the depth away from the
// viewer who looks from the front.
std::string As3ds(const TModel& m) {
  T3DSObject object{"model", {}, {}};
  for (const auto& p : m.v) object.vertices.push_back({p[0], -p[2], p[1]});
  for (const auto& f : m.f)
    object.faces.push_back({static_cast<std::uint16_t>(f[0]), static_cast<std::uint16_t>(f[1]),
                            static_cast<std::uint16_t>(f[2])});
  return Encode3DS({object});
}

struct TFormat {
  const char* file;
  std::string (*write)(const TModel&);
};
const TFormat kFormats[] = {
    {"model.obj", modelfile::Obj},
    {"model.stl", modelfile::StlAscii},
    {"binary.STL", modelfile::StlBinary},
    {"model.ply", modelfile::Ply},
    {"model.gltf", [](const TModel& m) { return modelfile::Gltf(m); }},
    {"model.glb", modelfile::Glb},
    {"model.dae", [](const TModel& m) { return modelfile::Dae(m, false); }},
    {"z-up.dae", [](const TModel& m) { return modelfile::Dae(m, true); }},
};

// Each triangle's corners in scene coordinates, started at its smallest corner (the winding
// stays), the list sorted: faces to compare whatever order or vertex sharing a reader chose.
using TCorners = std::array<std::array<float, 3>, 3>;
std::vector<TCorners> Faces(const TMeshBuilder& mesh) {
  std::vector<TCorners> faces;
  for (const TTriangle& t : mesh.Triangles()) {
    TCorners c;
    for (int k = 0; k < 3; ++k) {
      const TVector3 v = mesh.Vertices()[t[k]];
      c[k] = {v.x, v.y, v.z};
    }
    std::rotate(c.begin(), std::min_element(c.begin(), c.end()), c.end());
    faces.push_back(c);
  }
  std::sort(faces.begin(), faces.end());
  return faces;
}

class ReaderAssimpTest : public ::testing::Test {
 protected:
  void SetUp() override { host_.core = &core_; }
  // Loads as the window does and renders a W x H mask of the model as loaded.
  void LoadAndRender(const std::string& path, int width = 150, int height = 120) {
    LoadModel(core_, host_, path);
    CaptureLoadedModel(core_);
    core_.PicWidth = width;
    core_.PicHeight = height;
    RenderObject(core_, host_);
  }
  // The pixels that differ by more than one grey level: only a pixel whose centre lies on an edge
  // may, where a rounding of the corners puts it on the other side.
  static int Differing(const TDIB& a, const TDIB& b) {
    int count = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        count += std::abs(a.ScanLine(y)[x] - b.ScanLine(y)[x]) > 1;
    return count;
  }
  static void ExpectSameFaces(const std::vector<TCorners>& read,
                              const std::vector<TCorners>& expected, const std::string& what) {
    ASSERT_EQ(read.size(), expected.size()) << what;
    for (std::size_t i = 0; i < read.size(); ++i)
      for (int k = 0; k < 3; ++k)
        for (int axis = 0; axis < 3; ++axis)
          ASSERT_NEAR(read[i][k][axis], expected[i][k][axis], 1e-5) << what << " face " << i;
  }
  std::string Error(const std::string& name, const std::string& bytes) {
    try {
      LoadModel(core_, host_, dir_.Write(name, bytes));
    } catch (const TFileError& e) {
      return e.what();
    }
    return "no error";
  }

  TTempDir dir_;
  TMaskCore core_;
  TRecordingHost host_;
};

TEST(ModelReaderFor, ThreeDsKeepsItsReaderAndAssimpTakesTheRest) {
  const struct {
    const char* name;
    TModelReader reader;
  } cases[] = {
      {"a.3ds", TModelReader::Own3ds},     {"/m/A.3DS", TModelReader::Own3ds},
      {"a.obj", TModelReader::Assimp},     {"a.STL", TModelReader::Assimp},
      {"a.Ply", TModelReader::Assimp},     {"a.gltf", TModelReader::Assimp},
      {"a.glb", TModelReader::Assimp},     {"a.fbx", TModelReader::Assimp},
      {"a.dae", TModelReader::Assimp},     {"a.txt", TModelReader::None},
      {"a.bmp", TModelReader::None},       {"obj", TModelReader::None},
      {"a.obj/model", TModelReader::None}, {"a.", TModelReader::None},
  };
  for (const auto& c : cases) EXPECT_EQ(ModelReaderFor(c.name), c.reader) << c.name;
  const auto& all = ModelExtensions();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.front(), "3ds");
  EXPECT_EQ(std::count(all.begin(), all.end(), "3ds"), 1);
  EXPECT_EQ(ModelFilePatterns().rfind("*.3ds;*.", 0), 0u) << ModelFilePatterns();
}

TEST_F(ReaderAssimpTest, EveryFormatGivesTheModelAndMaskOfThe3dsReader) {
  const TModel model = LRelief();
  ASSERT_NO_THROW(LoadAndRender(dir_.Write("model.3ds", As3ds(model))));
  const std::vector<TCorners> faces = Faces(*core_.View.MeshBuilder);
  const TDIB mask = core_.Mask;
  for (const TFormat& format : kFormats) {
    ASSERT_NO_THROW(LoadAndRender(dir_.Write(format.file, format.write(model)))) << format.file;
    ExpectSameFaces(Faces(*core_.View.MeshBuilder), faces, format.file);
    EXPECT_LE(Differing(core_.Mask, mask), mask.Height()) << format.file;
    EXPECT_EQ(host_.Last(0), "6 faces imported") << format.file;
  }
}

// Mean column and row of the pixels with grey in [low, high].
std::array<double, 2> Centre(const TDIB& mask, int low, int high) {
  double x = 0, y = 0, n = 0;
  for (int row = 0; row < mask.Height(); ++row)
    for (int col = 0; col < mask.Width(); ++col) {
      const int grey = mask.ScanLine(row)[col];
      if (grey >= low && grey <= high) x += col, y += row, ++n;
    }
  return {n ? x / n : -1, n ? y / n : -1};
}

// A mirror would put the foot on the left; a half turn instead of the axis change would also
// put it furthest away; a wrong up axis would lift it.
TEST_F(ReaderAssimpTest, TheLIsSeenFromTheFrontTheRightWayRound) {
  ASSERT_NO_THROW(LoadAndRender(dir_.Write("l.obj", modelfile::Obj(LRelief())), 120, 120));
  const auto foot = Centre(core_.Mask, 255, 255), stem = Centre(core_.Mask, 1, 254);
  ASSERT_GE(foot[0], 0) << "the nearest part is white";
  ASSERT_GE(stem[0], 0) << "the stem lies between the plate and the foot";
  EXPECT_GT(foot[0], stem[0] + 20) << "the foot points right";
  EXPECT_GT(foot[1], stem[1] + 20) << "the foot is at the bottom (rows run downwards)";
  // Every face looks at the viewer in the file, so each faces the camera (-z) here: its corners
  // run so that the right-hand normal of the numbers points along -z, as the 3DS reader leaves
  // a front face.
  const TMeshBuilder& mesh = *core_.View.MeshBuilder;
  for (const TTriangle& t : mesh.Triangles()) {
    const TVector3 a = mesh.Vertices()[t[0]], b = mesh.Vertices()[t[1]], c = mesh.Vertices()[t[2]];
    const float nz = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    EXPECT_LT(nz, 0);
  }
}

// glTF nodes: the root draws the part where it is, a child moves a copy, and a grandchild is
// placed by its parent's quarter turn about z applied after its own move.
TEST_F(ReaderAssimpTest, PartsWithNodeTransformsAppearAssembled) {
  TModel part;
  AddRect(part, 0, 0, 1, 1, 0);
  const std::string nodes =
      "[{\"mesh\":0,\"children\":[1,2]},{\"mesh\":0,\"translation\":[2,0,0]},"
      "{\"rotation\":[0,0,0.70710678,0.70710678],\"children\":[3]},"
      "{\"mesh\":0,\"translation\":[2,0,1]}]";
  TModel assembled;
  AddRect(assembled, 0, 0, 1, 1, 0);
  AddRect(assembled, 2, 0, 3, 1, 0);
  // (x, y, z) + (2, 0, 1), turned a quarter about z: (-(y), x + 2, z + 1).
  const auto base = static_cast<std::uint32_t>(assembled.v.size());
  for (const auto& p : part.v) assembled.v.push_back({-p[1], p[0] + 2, p[2] + 1});
  for (const auto& f : part.f) assembled.f.push_back({base + f[0], base + f[1], base + f[2]});

  ASSERT_NO_THROW(LoadAndRender(dir_.Write("parts.obj", modelfile::Obj(assembled))));
  const TDIB expected = core_.Mask;
  const std::vector<TCorners> faces = Faces(*core_.View.MeshBuilder);
  ASSERT_NO_THROW(LoadAndRender(dir_.Write("parts.gltf", modelfile::Gltf(part, nodes, "[0]"))));
  EXPECT_EQ(host_.Last(0), "6 faces imported");
  ExpectSameFaces(Faces(*core_.View.MeshBuilder), faces, "parts.gltf");
  EXPECT_LE(Differing(core_.Mask, expected), expected.Height());
}

TEST_F(ReaderAssimpTest, FacesWithoutAreaOrWithInfiniteCornersAreDropped) {
  const std::string obj =
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 2 2 0\nv 1e39 0 0\nv 50 50 50\n"
      "f 1 2 3\n"  // kept
      "f 1 1 2\n"  // a repeated corner
      "f 1 2 4\n"  // kept
      "f 1 3 3\n"  // a repeated corner
      "f 1 4 4\n"  // a repeated corner
      "f 2 5 3\n"  // an infinite corner
      "l 1 6\n";   // a line: not a face, and its far end must not widen the model
  ASSERT_NO_THROW(LoadModel(core_, host_, dir_.Write("faces.obj", obj)));
  EXPECT_EQ(host_.Last(0), "2 faces imported");
  const TBox box = core_.View.MeshBuilder->GetBox();
  EXPECT_NEAR(box.max.x - box.min.x, 9.0f, 1e-4) << "the largest extent is 2 units, scaled to 9";
  EXPECT_NEAR(box.max.z - box.min.z, 0.0f, 1e-4);
}

TEST_F(ReaderAssimpTest, StatusAndProgressWhileReading) {
  ASSERT_NO_THROW(LoadModel(core_, host_, dir_.Write("l.obj", modelfile::Obj(LRelief()))));
  EXPECT_TRUE(host_.Shown(0, kReadingModel));
  EXPECT_TRUE(host_.Shown(2, kPressEscToCancel));
  EXPECT_EQ(host_.Last(0), "6 faces imported");
  EXPECT_EQ(host_.Last(2), "");
  EXPECT_GT(host_.pumps, 0) << "the window's messages are processed while Assimp reads";
  ASSERT_FALSE(host_.progress.empty());
  EXPECT_EQ(host_.progress.back(), 0);
}

TEST_F(ReaderAssimpTest, EscStopsTheReadAndLeavesTheSceneEmpty) {
  host_.cancelAtPump = 1;
  EXPECT_EQ(Error("l.obj", modelfile::Obj(LRelief())), dir_.File("l.obj") + ": " + kReadCancelled);
  EXPECT_FALSE(core_.CancelRequested) << "the request is used up";
  EXPECT_TRUE(core_.View.MeshBuilder->Triangles().empty());
  EXPECT_EQ(host_.Last(0), "");
  EXPECT_EQ(host_.Last(2), "");
  host_.cancelAtPump = 0;
  EXPECT_EQ(Error("l.obj", modelfile::Obj(LRelief())), "no error") << "the next load reads all";
}

TEST_F(ReaderAssimpTest, AFileWithoutFacesSaysSo) {
  TModel points = LRelief();
  const TModel none{points.v, {}};
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n"},
      {"flat.obj", "v 0 0 0\nv 1 0 0\nv 2 0 0\nf 1 2 3\n"},  // its one face has no area
      {"points.ply", modelfile::Ply(none)},
      {"nodes.gltf",
       "{\"asset\":{\"version\":\"2.0\"},\"scene\":0,\"scenes\":[{\"nodes\":[0]}],"
       "\"nodes\":[{\"name\":\"empty\"}]}"},
  };
  for (const auto& c : cases) {
    const std::string error = Error(c.name, c.bytes);
    EXPECT_EQ(error.rfind(dir_.File(c.name) + ": ", 0), 0u) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_TRUE(core_.View.MeshBuilder->Triangles().empty()) << c.name;
  }
  EXPECT_EQ(Error("points.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\n"),
            dir_.File("points.obj") + ": " + kNoFaces);
}

// Damaged files of every format: one line naming the file, never a crash, an empty scene.
TEST_F(ReaderAssimpTest, DamagedFilesGiveOneLineNamingTheFile) {
  for (const auto& c : modelfile::DamagedFiles()) {
    const std::string error = Error(c.name, c.bytes);
    EXPECT_EQ(error.rfind(dir_.File(c.name) + ": ", 0), 0u) << c.name << ": " << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_TRUE(core_.View.MeshBuilder->Triangles().empty()) << c.name;
    EXPECT_EQ(host_.Last(2), "") << c.name;
  }
}

TEST_F(ReaderAssimpTest, OpenModelTakesEveryModelFileAndRefusesTheRest) {
  EXPECT_TRUE(OpenModel(core_, host_, dir_.Write("l.obj", modelfile::Obj(LRelief()))));
  EXPECT_EQ(host_.caption, "Depthsmith 1.55 : l.obj");
  EXPECT_TRUE(core_.ModelLoaded);
  EXPECT_EQ(core_.Z0, 15.0f);
  EXPECT_TRUE(OpenModel(core_, host_, dir_.Write("l.3ds", As3ds(LRelief()))));
  EXPECT_FALSE(OpenModel(core_, host_, dir_.Write("l.txt", modelfile::Obj(LRelief()))));
  EXPECT_EQ(host_.errors.back(), "Unsupported input file type");
  EXPECT_TRUE(core_.ModelLoaded) << "a refused name leaves the model alone";
  EXPECT_FALSE(OpenModel(core_, host_, dir_.Write("bad.obj", "")));
  EXPECT_FALSE(core_.ModelLoaded);
  EXPECT_EQ(host_.errors.back().rfind(dir_.File("bad.obj") + ": ", 0), 0u) << host_.errors.back();
  EXPECT_FALSE(host_.busy);
}

}  // namespace
