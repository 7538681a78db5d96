#include "platform/bmp_sequence.h"

#include <gtest/gtest.h>

#include <fstream>

#include "../support/temp_dir.h"

namespace {

TEST(BmpSequence, FrameNamesPadToFourDigitsAndNeverTruncate) {
  const std::pair<int, const char*> cases[] = {
      {0, "p0000.bmp"}, {7, "p0007.bmp"}, {1234, "p1234.bmp"}, {10000, "p10000.bmp"}};
  for (const auto& [number, name] : cases) EXPECT_EQ(SequenceFileName("p", number), name);
}

TEST(BmpSequence, PrefixIsThePathUpToTheLastMarkOfTheName) {
  struct Case {
    const char* file;
    bool ok;
    const char* prefix;
  } cases[] = {
      {"/anim/shot0000.bmp", true, "/anim/shot"},
      {"/anim/a0000.b0000.bmp", true, "/anim/a0000.b"},
      {"/anim/0000.bmp", true, "/anim/"},
      {"/anim/SHOT0000.BMP", true, "/anim/SHOT"},
      {"shot0000.bmp", true, "shot"},
      {"/anim/shot0001.bmp", false, ""},
      {"/anim/shot000.bmp", false, ""},
      // The mark in a folder name does not count: the file's own name must hold it.
      {"/x0000./shot.bmp", false, ""},
  };
  for (const Case& c : cases) {
    std::string prefix = "unchanged";
    EXPECT_EQ(SequencePrefix(c.file, prefix), c.ok) << c.file;
    if (c.ok) {
      EXPECT_EQ(prefix, c.prefix) << c.file;
    }
  }
}

class BmpSequenceFiles : public testsupport::TTempDirTest {
 protected:
  void Touch(const std::string& name) { std::ofstream(Path(name)) << "x"; }
};

TEST_F(BmpSequenceFiles, TheFirstGapEndsTheCount) {
  for (int i : {0, 1, 2, 3, 4, 6}) Touch(SequenceFileName("shot", i));
  EXPECT_EQ(CountSequence(Path("shot")), 5);
  // Frame 0 is the picked file and counts without being looked at.
  EXPECT_EQ(CountSequence(Path("none")), 1);
  Touch("a0000.b0000.bmp");
  Touch("a0000.b0001.bmp");
  Touch("a0001.b0000.bmp");
  EXPECT_EQ(CountSequence(Path("a0000.b")), 2);
}

// The other files of a sequence spell the extension as its first file does, in any case.
TEST_F(BmpSequenceFiles, ExtensionIsTheFirstFilesWhateverItsCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"turn0000.bmp", ".bmp"}, {"TURN0000.BMP", ".BMP"}, {"Turn0000.Bmp", ".Bmp"}};
  for (const auto& [first, extension] : cases) {
    SCOPED_TRACE(first);
    std::string prefix;
    ASSERT_TRUE(SequencePrefix(Path(first), prefix));
    EXPECT_EQ(SequenceExtension(Path(first)), extension);
    for (int i = 0; i < 3; ++i) std::ofstream(SequenceFileName(prefix, i, extension)) << "x";
    EXPECT_EQ(SequenceFileName(prefix, 0, extension), Path(first));
    EXPECT_EQ(CountSequence(prefix, extension), 3);
  }
}

}  // namespace
