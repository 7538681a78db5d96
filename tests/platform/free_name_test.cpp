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

}  // namespace
