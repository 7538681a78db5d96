// A file made under a free name never replaces one that is there.
#include "platform/free_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../support/temp_dir.h"
#include "platform/atomic_file.h"
#include "platform/errors.h"

namespace {

class CreateFreeFileTest : public testsupport::TTempDirTest {};

// Only a name with nothing at it counts as free: word.png and word_2.png were created empty by the
// first two calls, word_3.png now holds a file and word_4.png a folder, so the third call skips
// all four and lands on word_5.png.
TEST_F(CreateFreeFileTest, TakesTheFirstFreeNameAndLeavesOthersAlone) {
  EXPECT_EQ(CreateFreeFile(dir_.string(), "word", ".png"), Path("word.png"));
  EXPECT_EQ(CreateFreeFile(dir_.string(), "word", ".png"), Path("word_2.png"));
  std::ofstream(Path("word_3.png")) << "mine";
  std::filesystem::create_directory(Path("word_4.png"));
  EXPECT_EQ(CreateFreeFile(dir_.string(), "word", ".png"), Path("word_5.png"));
  EXPECT_EQ(ReadWholeFile(Path("word_3.png")), "mine");
  EXPECT_EQ(std::filesystem::file_size(Path("word_5.png")), 0u);
}

TEST_F(CreateFreeFileTest, AFolderThatCannotTakeFilesIsAnError) {
  EXPECT_THROW(CreateFreeFile(Path("missing"), "word", ".png"), TFileError);
}

TEST_F(CreateFreeFileTest, AFailedWriteLeavesNoClaimedFileBehind) {
  std::ofstream(Path("word.png")) << "mine";
  EXPECT_THROW(WriteFreeFile(dir_.string(), "word", ".png",
                             [](const std::string& path) { throw TFileError(path, "disk full"); }),
               TFileError);
  // The failed write leaves no word_2.png behind, and the next write takes word_2.png again rather
  // than moving on to word_3.png.
  EXPECT_FALSE(std::filesystem::exists(Path("word_2.png")));
  EXPECT_EQ(ReadWholeFile(Path("word.png")), "mine");
  const std::string written = WriteFreeFile(dir_.string(), "word", ".png", [](const std::string& path) {
    std::ofstream(path) << "new";
  });
  EXPECT_EQ(written, Path("word_2.png"));
  EXPECT_EQ(ReadWholeFile(written), "new");
}

}  // namespace
