/*
 * Tests the 3DS chunk reader and the LoadModel and Open3DS paths built on it, using chunk streams
 * built by hand with chunk3ds and files written by Encode3DS. Each fixture test resets the scene
 * with DXDrawInitialize, writes the bytes into a temporary folder, parses them, then checks the
 * mesh builder's triangles and what the recording host saw: status panels, progress, message pumps
 * and errors. Parse3DS only fills the mesh and throws TFileError on bad input. LoadModel also
 * centres and scales the model, and Open3DS reports errors, sets the caption and clears or sets
 * ModelLoaded. Damaged input must either throw or load only the faces that are sound.
 */
#include "maskwright/core/reader_3ds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "maskwright/core/model_3ds_writer.h"
#include "maskwright/core/rasterizer.h"
#include "platform/errors.h"
#include "test_support.h"

using namespace chunk3ds;

namespace {

class Reader3dsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host needs this pointer so that cancelAtPump can set CancelRequested on this core;
    // without it a cancel request is never raised.
    host_.core = &core_;
    // Gives the view an empty mesh builder, so FaceCount counts only what the next parse adds.
    DXDrawInitialize(core_.View, core_.ObjColor, core_.LightColor);
  }
  // Every call rewrites model.3ds, and that path is the file name a TFileError carries.
  void Parse(const std::string& bytes) { Parse3DS(core_, host_, dir_.Write("model.3ds", bytes)); }
  std::size_t FaceCount() const { return core_.View.MeshBuilder->Triangles().size(); }

  TTempDir dir_;
  TMaskCore core_;
  TRecordingHost host_;
};

TEST_F(Reader3dsTest, ImportsEveryFaceListInsideTheEditor) {
  // Face lists of 2 and 3 faces in two objects make the expected total of 5.
  const std::string file = File(Object("first", Mesh(Triangle() + FaceListOf(2))) +
                                Chunk(0x4600, "light") +  // other objects' chunks are skipped
                                Object("second", Mesh(Triangle() + FaceListOf(3))));
  ASSERT_NO_THROW(Parse(file));
  EXPECT_EQ(FaceCount(), 5u);
  EXPECT_EQ(host_.Last(0), "5 faces imported");
  EXPECT_TRUE(host_.Shown(0, "first"));
  EXPECT_TRUE(host_.Shown(0, "second"));
  EXPECT_EQ(host_.progress.back(), 0);
  EXPECT_TRUE(host_.errors.empty());
}

TEST_F(Reader3dsTest, ConvertsAxesAndReversesWinding) {
  // The file vertex (1,2,3) must come out as (1,3,2), with y and z swapped, and face (0,1,2) as
  // (2,1,0), with its winding reversed.
  ASSERT_NO_THROW(Parse(File(Object(
      "o", Mesh(Vertices({{{1, 2, 3}}, {{4, 5, 6}}, {{7, 8, 9}}}) + Faces({{{0, 1, 2}}}))))));
  const auto& mesh = *core_.View.MeshBuilder;
  ASSERT_EQ(mesh.Vertices().size(), 3u);
  EXPECT_EQ(mesh.Vertices()[0], (TVector3{1, 3, 2}));
  ASSERT_EQ(FaceCount(), 1u);
  EXPECT_EQ(mesh.Triangles()[0], (TTriangle{2, 1, 0}));
}

TEST_F(Reader3dsTest, FirstChunkLengthMustBeTheFileSize) {
  std::string file = File(Object("o", Mesh(Triangle() + FaceListOf(1))));
  // File() sets the main length to the exact size, so after one extra byte the header understates
  // the file by one.
  file += '\0';  // one byte more than the main chunk says
  try {
    Parse(file);
    FAIL() << "no error";
  } catch (const TFileError& e) {
    EXPECT_EQ(e.Reason(), "Error parsing 3DS file");
  }
  EXPECT_TRUE(host_.errors.empty()) << "the reader shows no message itself";
  EXPECT_EQ(FaceCount(), 0u);
}

TEST_F(Reader3dsTest, PressEscHintOnlyFromTwelveFaces) {
  // 11 and 12 sit on either side of the face count at which the ESC hint appears.
  for (int n : {11, 12}) {
    // Clears the pump count and status history between the two runs.
    host_ = TRecordingHost{};
    DXDrawInitialize(core_.View, core_.ObjColor, core_.LightColor);
    ASSERT_NO_THROW(Parse(File(Object("o", Mesh(Triangle() + FaceListOf(n))))));
    EXPECT_EQ(host_.Shown(2, " Press ESC to skip"), n == 12) << n << " faces";
    EXPECT_GE(host_.pumps, 2 * n) << "messages run twice per face";
  }
}

TEST_F(Reader3dsTest, EscStopsTheListAndLaterListsButKeepsEarlierOnes) {
  const std::string list = Triangle() + FaceListOf(20);
  const std::string file =
      File(Object("a", Mesh(list)) + Object("b", Mesh(list)) + Object("c", Mesh(list)));
  // The first list's 20 faces take at least 40 pumps, so pump 47 falls inside the second list; the
  // second list's faces stay out of the mesh but are counted, and the third list is never read.
  host_.cancelAtPump = 2 * 20 + 7;  // inside the second list
  ASSERT_NO_THROW(Parse(file));
  EXPECT_EQ(FaceCount(), 20u);
  EXPECT_EQ(host_.Last(0), "40 faces imported") << "the interrupted list is counted";
  EXPECT_FALSE(core_.CancelRequested) << "cleared when the walk ends";
}

// Damaged files: each either throws TFileError or loads the faces that are sound; none crashes.
struct DamagedCase {
  const char* name;
  std::string bytes;
  // The faces expected after loading, or -1 where the load must throw.
  int faces;  // -1: TFileError expected
};

// Overwrites bytes 2 to 5, the length after the 2-byte id, with the real size, so that the only
// damage left is deeper in the file.
std::string WithMainLength(std::string file) {
  const auto size = static_cast<std::uint32_t>(file.size());
  std::memcpy(file.data() + 2, &size, 4);
  return file;
}

std::vector<DamagedCase> DamagedCases() {
  const std::string good = Object("ok", Mesh(Triangle() + FaceListOf(1)));
  // Claims 100 vertices but supplies one float, far fewer than 100 records of three floats.
  std::string shortVertices = Chunk(0x4110, Bytes(std::uint16_t{100}) + Bytes(1.0f));
  return {
      {"vertex records past the end", WithMainLength(File(good + Object("v", Mesh(shortVertices)))),
       -1},
      {"face records past the end",
       WithMainLength(File(
           good + Object("f", Mesh(Triangle() + Header(0x4120, 6) + Bytes(std::uint16_t{50}))))),
       -1},
      {"name without end", WithMainLength(File(good) + Header(0x4000, 6) + "abc"), -1},
      {"index not below vertex count",
       File(Object("o", Mesh(Triangle() + Faces({{{0, 1, 2}}, {{0, 1, 3}}, {{2, 1, 0}}})))), 2},
      {"child shorter than a header",
       File(good + Object("o", Mesh(Header(0x4110, 2) + Triangle() + FaceListOf(1)))), 1},
      {"child past its parent, inside the file",
       File(Object("o", Header(0x4100, 60) + Triangle()) + good), 1},
      {"top-level chunk of length 0", WithMainLength(File(good) + Header(0x4000, 0)), 1},
      {"face list without vertex list", File(Object("o", Mesh(FaceListOf(4))) + good), 1},
      {"empty file", "", -1},
      {"first chunk length is not the file size", File(good) + "x", -1},
      {"shorter than a header", "MM\x05", -1},
  };
}

TEST_F(Reader3dsTest, DamagedFiles) {
  for (const DamagedCase& c : DamagedCases()) {
    SCOPED_TRACE(c.name);
    DXDrawInitialize(core_.View, core_.ObjColor, core_.LightColor);
    // The scene is reset before each case, so every count reflects that case alone.
    if (c.faces < 0) {
      EXPECT_THROW(Parse(c.bytes), TFileError);
    } else {
      EXPECT_NO_THROW(Parse(c.bytes));
      EXPECT_EQ(FaceCount(), static_cast<std::size_t>(c.faces));
    }
  }
}

TEST_F(Reader3dsTest, VertexPastTheEndNamesFileAndReason) {
  // Claims 9 vertices and supplies none, so the vertex records run past the end of the file.
  const std::string file =
      WithMainLength(File(Object("v", Mesh(Chunk(0x4110, Bytes(std::uint16_t{9}))))));
  try {
    Parse(file);
    FAIL() << "no error";
  } catch (const TFileError& e) {
    EXPECT_EQ(e.FileName(), dir_.File("model.3ds"));
    EXPECT_EQ(e.Reason(), "Error parsing 3DS file");
  }
}

// A chunk whose length runs past the end of the file ends the load with the read error, at
// whatever depth it sits, instead of loading the part of the model that is there.
TEST_F(Reader3dsTest, ChunkPastTheEndOfTheFile) {
  // Sound leading content, so a partial load would show up as faces instead of an error.
  const std::string good = Object("ok", Mesh(Triangle() + FaceListOf(1)));
  const std::string tail = Triangle() + FaceListOf(1);
  const struct {
    const char* where;
    std::string bytes;
  } cases[] = {
      {"editor",
       Chunk(0x4D4D, Chunk(0x0002, Bytes(std::uint32_t{3})) + Header(0x3D3D, 9000) + good)},
      {"object", WithMainLength(File(good) + Header(0x4000, 900) + "o" + '\0' + Mesh(tail))},
      {"other top-level chunk", WithMainLength(File(good) + Header(0xB000, 900) + Triangle())},
      {"mesh in an object", File(good + Object("o", Header(0x4100, 5000) + tail))},
      {"vertex list in a mesh", File(good + Object("o", Mesh(Header(0x4110, 5000) + tail)))},
      {"face list in a mesh", File(good + Object("o", Mesh(Triangle() + Header(0x4120, 5000))))},
  };
  // Each case puts one oversized header at a different depth; the load must fail there and must
  // not keep the good object that was read earlier.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    DXDrawInitialize(core_.View, core_.ObjColor, core_.LightColor);
    try {
      Parse(c.bytes);
      ADD_FAILURE() << "loaded " << FaceCount() << " faces";
    } catch (const TFileError& e) {
      EXPECT_EQ(e.FileName(), dir_.File("model.3ds"));
      EXPECT_NE(e.Reason().find("runs past the end of the file"), std::string::npos) << e.what();
    }
  }
}

// Every cut of a real-looking file, with the main length made to match, either fails with the
// read error or, cut between top-level chunks, loads nothing or the whole model; never a part.
TEST_F(Reader3dsTest, EveryTruncationFailsOrLoadsTheWholeModel) {
  // A stepped pyramid of 2 encodes to 24 faces, the only nonzero count accepted below.
  const std::string full = Encode3DS({MakeSteppedPyramid(2)});
  int whole = 0;
  // Starts at 6 bytes, the smallest size that holds the main header, and stops before the full
  // size.
  for (std::size_t size = 6; size < full.size(); ++size) {
    DXDrawInitialize(core_.View, core_.ObjColor, core_.LightColor);
    try {
      Parse(WithMainLength(full.substr(0, size)));
    } catch (const TFileError&) {
      continue;
    }
    // A cut that does not throw must load nothing or all 24 faces, never a partial model.
    ASSERT_TRUE(FaceCount() == 0 || FaceCount() == 24) << FaceCount() << " faces, cut at " << size;
    whole += FaceCount() == 24;
  }
  EXPECT_GT(whole, 0) << "a cut behind the editor keeps the model";
  DXDrawInitialize(core_.View, core_.ObjColor, core_.LightColor);
  ASSERT_NO_THROW(Parse(full));
  EXPECT_EQ(FaceCount(), 24u);
}

// Random damage to a sound file: loading and rendering never read outside the file, the vertex
// list or the mask, whatever the bytes say (NaN and huge coordinates included).
TEST_F(Reader3dsTest, RandomlyDamagedFilesLoadAndRenderSafely) {
  const std::string sound = Encode3DS({MakeSteppedPyramid(2)});
  // A fixed seed makes the 300 rounds the same on every run.
  std::mt19937 random(1);
  core_.PicWidth = core_.PicHeight = 100;
  int rendered = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bytes = sound;
    const int changes = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < changes; ++i)
      bytes[6 + random() % (bytes.size() - 6)] = static_cast<char>(random() & 255);
    const std::string path = dir_.Write("damaged.3ds", bytes);
    try {
      LoadModel(core_, host_, path);
    } catch (const TFileError&) {
      continue;
    }
    const TMeshBuilder& mesh = *core_.View.MeshBuilder;
    for (const TTriangle& t : mesh.Triangles())
      for (std::uint32_t index : t) ASSERT_LT(index, mesh.Vertices().size()) << "round " << round;
    CaptureLoadedModel(core_);
    RenderObject(core_, host_);
    // The mask keeps the requested 100-pixel width, however damaged the coordinates are.
    ASSERT_EQ(core_.Mask.Width(), 100);
    ++rendered;
  }
  EXPECT_GT(rendered, 100) << "most damage should still leave a loadable model";
}

class LoadModelTest : public Reader3dsTest {};

TEST_F(LoadModelTest, CentresAndScalesToNineUnits) {
  // 2 wide, 4 deep (file y), 8 high (file z).
  const std::string file =
      File(Object("box", Mesh(Vertices({{{1, 1, 1}}, {{3, 5, 9}}, {{1, 5, 1}}}) + FaceListOf(1))));
  ASSERT_NO_THROW(LoadModel(core_, host_, dir_.Write("box.3ds", file)));
  const TBox box = core_.View.MeshBuilder->GetBox();
  const float f = 9.0f / 8.0f;
  EXPECT_FLOAT_EQ(box.min.x, -1 * f);
  EXPECT_FLOAT_EQ(box.max.x, 1 * f);
  EXPECT_FLOAT_EQ(box.min.y, -4 * f);
  EXPECT_FLOAT_EQ(box.max.y, 4 * f);
  EXPECT_FLOAT_EQ(box.min.z, -2 * f);
  EXPECT_FLOAT_EQ(box.max.z, 2 * f);
  EXPECT_EQ(host_.Last(1), "");
}

TEST_F(LoadModelTest, ModelWithoutExtentStaysFinite) {
  // All three vertices are equal, so the extent is 0; the model is still centred and every vertex
  // lands at the origin instead of being divided by zero.
  const std::string file =
      File(Object("dot", Mesh(Vertices({{{2, 2, 2}}, {{2, 2, 2}}, {{2, 2, 2}}}) + FaceListOf(1))));
  ASSERT_NO_THROW(LoadModel(core_, host_, dir_.Write("dot.3ds", file)));
  for (const TVector3& v : core_.View.MeshBuilder->Vertices()) EXPECT_EQ(v, (TVector3{0, 0, 0}));
}

TEST_F(LoadModelTest, LoadStartsFromAnEmptyScene) {
  const std::string path = dir_.Write("a.3ds", File(Object("o", Mesh(Triangle() + FaceListOf(3)))));
  ASSERT_NO_THROW(LoadModel(core_, host_, path));
  // Moves the frame so that the second load has to reset it to (0,0,15) and not keep the offset.
  core_.View.ModelFrame->SetPosition(1, 2, 3);
  ASSERT_NO_THROW(LoadModel(core_, host_, path));
  // 3 and not 6: a load replaces the mesh and does not add to it.
  EXPECT_EQ(FaceCount(), 3u);
  EXPECT_EQ(core_.View.ModelFrame->GetPosition(), (TVector3{0, 0, 15}));
}

TEST(Open3DSExtension, AcceptsOnlyDot3dsInAnyCase) {
  const struct {
    const char* name;
    bool ok;
  } cases[] = {{"a.3ds", true},  {"a.3DS", true},       {"dir.v2/a.3Ds", true},
               {"a.3d", false},  {"a", false},          {"a.3ds.bak", false},
               {".3dsx", false}, {"\"a b.3ds\"", false}};
  for (const auto& c : cases) EXPECT_EQ(Has3dsExtension(c.name), c.ok) << c.name;
}

TEST_F(Reader3dsTest, Open3DSReportsAndCaptures) {
  const std::string path = dir_.Write("cube.3ds", Encode3DS({MakeSteppedPyramid(1)}));
  // A successful open puts 15 into both Z0 and the translation row of ModelMatrix.
  EXPECT_TRUE(Open3DS(core_, host_, path));
  EXPECT_EQ(host_.caption, "Depthsmith 1.55 : cube.3ds");
  EXPECT_TRUE(core_.ModelLoaded);
  EXPECT_FLOAT_EQ(core_.Z0, 15.0f);
  EXPECT_FLOAT_EQ(core_.ModelMatrix[3][2], 15.0f);

  const auto faces = FaceCount();
  // An unsupported extension is refused before any reading, so the mesh and ModelLoaded stay as
  // they were.
  EXPECT_FALSE(Open3DS(core_, host_, dir_.Write("cube.obj", "x")));
  EXPECT_EQ(host_.errors.back(), "Unsupported input file type");
  EXPECT_EQ(FaceCount(), faces) << "the scene is not touched";
  EXPECT_TRUE(core_.ModelLoaded);

  // A file that cannot be opened clears ModelLoaded and takes the file name off the caption, and
  // the error names the missing path.
  EXPECT_FALSE(Open3DS(core_, host_, dir_.File("missing.3ds")));
  EXPECT_NE(host_.errors.back().find("missing.3ds"), std::string::npos) << host_.errors.back();
  EXPECT_FALSE(core_.ModelLoaded);
  EXPECT_EQ(host_.caption, "Depthsmith 1.55");

  ASSERT_TRUE(Open3DS(core_, host_, path));
  // Two trailing bytes break the rule that the main length equals the file size, so this takes the
  // parse error path.
  const std::string cut = dir_.Write("cut.3ds", Encode3DS({MakeSteppedPyramid(1)}) + "xx");
  EXPECT_FALSE(Open3DS(core_, host_, cut));
  // Open3DS shows the reader's reason prefixed with the path and ": ".
  EXPECT_EQ(host_.errors.back(), cut + ": Error parsing 3DS file");
  EXPECT_EQ(FaceCount(), 0u) << "the scene stays rebuilt and empty";
  EXPECT_FALSE(core_.ModelLoaded);
  EXPECT_FALSE(host_.busy) << "the window is usable again";
}

}  // namespace

namespace {

TEST(SampleModelsTest, ShippedSamplesLoad) {
  const struct {
    const char* file;
    std::size_t faces;
  } cases[] = {{"torus.3ds", 2 * 48 * 24}, {"pyramid.3ds", 5 * 12}};
  for (const auto& c : cases) {
    // Each sample gets its own core and host, outside the fixture, so neither load sees the
    // other's scene.
    TMaskCore core;
    TRecordingHost host;
    ASSERT_NO_THROW(LoadModel(core, host, std::string(DW_SOURCE_DIR) + "/assets/samples/" + c.file))
        << c.file;
    EXPECT_EQ(core.View.MeshBuilder->Triangles().size(), c.faces) << c.file;
    EXPECT_EQ(host.Last(0), std::to_string(c.faces) + " faces imported");
  }
}

}  // namespace
