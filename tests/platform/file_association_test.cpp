/*
 * Tests making, testing and removing a MIME type association against config and data folders
 * inside a temporary folder. The association writes a default into mimeapps.list and an Exec line
 * into a desktop entry. Also covered are OpenCommand's quoting and the INI helpers that read, set
 * and delete single entries. XDG_DATA_DIRS points at a missing folder, so the host's own entries
 * are never read.
 */
#include "platform/file_association.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../support/env_var.h"
#include "../support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const char kProgram[] = "/opt/depth tools/Maskwright";

class FileAssociationTest : public testsupport::TTempDirTest {
 protected:
  void SetUp() override {
    TTempDirTest::SetUp();
    // The association: a MIME type, the desktop file to name as its default, a name, then the
    // temporary config and data folders.
    a_ = {"image/x-3ds", "3dsfile.desktop", "Depthsmith", Path("config"), Path("data")};
  }
  std::string Read(const std::string& file) const {
    std::ifstream in(Path(file));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void Write(const std::string& file, const std::string& text) const {
    // Parent folders are created first, so a file can be written at any depth.
    fs::create_directories(fs::path(Path(file)).parent_path());
    std::ofstream(Path(file)) << text;
  }
  TAssociation a_;
  // The system's folders must not leak into the test.
  testsupport::TEnvVar dataDirs_{"XDG_DATA_DIRS", std::string("/nonexistent")};
};

// With nothing present, a new desktop entry is written and named as the type's default. Removal
// drops its Exec line but leaves the default in mimeapps.list.
TEST_F(FileAssociationTest, MakeTestAndRemoveOnEmptyFolders) {
  EXPECT_FALSE(IsAssociated(a_, kProgram));
  MakeAssociation(a_, kProgram);
  EXPECT_EQ(Read("config/mimeapps.list"), "[Default Applications]\nimage/x-3ds=3dsfile.desktop;\n");
  const std::string entry = Read("data/applications/3dsfile.desktop");
  EXPECT_NE(entry.find("Exec=\"/opt/depth tools/Maskwright\" %f\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("MimeType=image/x-3ds;"), std::string::npos) << entry;
  EXPECT_TRUE(IsAssociated(a_, kProgram));
  // Only the program's file name is compared, without regard to case.
  EXPECT_TRUE(IsAssociated(a_, "/elsewhere/MASKWRIGHT")) << "the file name, in any case";
  EXPECT_FALSE(IsAssociated(a_, "/opt/Dotweave"));

  RemoveAssociation(a_, kProgram);
  EXPECT_FALSE(IsAssociated(a_, kProgram));
  EXPECT_EQ(Read("data/applications/3dsfile.desktop").find("Exec="), std::string::npos);
  EXPECT_EQ(Read("config/mimeapps.list"), "[Default Applications]\nimage/x-3ds=3dsfile.desktop;\n")
      << "the type keeps its default, as the extension keeps its class";
}

// The first listed default, viewer.desktop, is used, so no new entry is made. Only the Exec of its
// [Desktop Entry] group changes; the action group's Exec, the other lines and the comment in
// mimeapps.list stay.
TEST_F(FileAssociationTest, AnExistingClassKeepsAllButItsOpenCommand) {
  Write("config/mimeapps.list",
        "# mine\n[Added Associations]\ntext/plain=ed.desktop;\n"
        "[Default Applications]\nimage/x-3ds=viewer.desktop;other.desktop;\n");
  const std::string viewer =
      "[Desktop Entry]\nName=Viewer\nName[de]=Betrachter\nExec=viewer %U\nType=Application\n"
      "[Desktop Action New]\nExec=viewer --new\n";
  Write("data/applications/viewer.desktop", viewer);
  MakeAssociation(a_, kProgram);
  EXPECT_TRUE(IsAssociated(a_, kProgram));
  EXPECT_FALSE(fs::exists(Path("data/applications/3dsfile.desktop")));
  EXPECT_EQ(Read("data/applications/viewer.desktop"),
            "[Desktop Entry]\nName=Viewer\nName[de]=Betrachter\nExec=\"/opt/depth tools/"
            "Maskwright\" %f\nType=Application\n[Desktop Action New]\nExec=viewer --new\n");
  EXPECT_NE(Read("config/mimeapps.list").find("# mine\n"), std::string::npos);

  RemoveAssociation(a_, kProgram);
  EXPECT_EQ(Read("data/applications/viewer.desktop"),
            "[Desktop Entry]\nName=Viewer\nName[de]=Betrachter\nType=Application\n"
            "[Desktop Action New]\nExec=viewer --new\n")
      << "only that command goes";
}

// Removal must not touch an Exec line that runs a different program.
TEST_F(FileAssociationTest, RemoveLeavesAnotherProgramsCommand) {
  Write("config/mimeapps.list", "[Default Applications]\nimage/x-3ds=viewer.desktop\n");
  Write("data/applications/viewer.desktop", "[Desktop Entry]\nExec=viewer %f\n");
  EXPECT_FALSE(IsAssociated(a_, kProgram));
  RemoveAssociation(a_, kProgram);
  EXPECT_EQ(Read("data/applications/viewer.desktop"), "[Desktop Entry]\nExec=viewer %f\n");
}

// An entry found only under XDG_DATA_DIRS is copied into the user's data folder and changed there,
// and the system copy is left unchanged.
TEST_F(FileAssociationTest, ASystemEntryIsCopiedBeforeItsCommandChanges) {
  testsupport::TEnvVar dirs("XDG_DATA_DIRS", Path("system"));
  Write("system/applications/viewer.desktop", "[Desktop Entry]\nName=Viewer\nExec=viewer %f\n");
  Write("config/mimeapps.list", "[Default Applications]\nimage/x-3ds=viewer.desktop\n");
  MakeAssociation(a_, kProgram);
  EXPECT_EQ(Read("data/applications/viewer.desktop"),
            "[Desktop Entry]\nName=Viewer\nExec=\"/opt/depth tools/Maskwright\" %f\n");
  EXPECT_EQ(Read("system/applications/viewer.desktop"),
            "[Desktop Entry]\nName=Viewer\nExec=viewer %f\n");
}

TEST_F(FileAssociationTest, UnwritableFoldersFailSilently) {
  // A plain file where the config folder should be makes writing fail; MakeAssociation throws
  // nothing and creates no data folder.
  Write("config", "a file where the folder should be");
  MakeAssociation(a_, kProgram);
  EXPECT_FALSE(IsAssociated(a_, kProgram));
  EXPECT_FALSE(fs::exists(Path("data/applications")));
}

TEST(OpenCommand, QuotesAndEscapesThePathForAnExecLine) {
  struct Case {
    const char* path;
    const char* command;
  } cases[] = {
      {"/usr/bin/Maskwright", R"("/usr/bin/Maskwright" %f)"},
      {"/a b/M", R"("/a b/M" %f)"},
      {"/a\"b/M", R"("/a\\"b/M" %f)"},
      {"/a$b/M", R"("/a\\$b/M" %f)"},
      {"/a\\b/M", R"("/a\\\\b/M" %f)"},
      {"/100%/M", R"("/100%%/M" %f)"},
  };
  for (const Case& c : cases) EXPECT_EQ(OpenCommand(c.path), c.command) << c.path;
}

TEST(IniEntries, EditsKeepEveryOtherLine) {
  // Values are read with the surrounding spaces trimmed, so "x = 3 " gives "3"; lines not edited
  // keep their spacing.
  const std::string text = "# c\n[A]\nk=1\n\n[B]\nk=2\nx = 3 \n";
  std::string value;
  EXPECT_TRUE(ReadEntry(text, "B", "x", value));
  EXPECT_EQ(value, "3");
  EXPECT_FALSE(ReadEntry(text, "b", "k", value)) << "group names match exactly";
  EXPECT_EQ(SetEntry(text, "A", "k", "9"), "# c\n[A]\nk=9\n\n[B]\nk=2\nx = 3 \n");
  // A new key goes at the end of its group, before the blank line. A new group goes at the end
  // after a blank line, with none before it when the text is empty.
  EXPECT_EQ(SetEntry(text, "A", "n", "5"), "# c\n[A]\nk=1\nn=5\n\n[B]\nk=2\nx = 3 \n");
  EXPECT_EQ(SetEntry(text, "C", "n", "5"), "# c\n[A]\nk=1\n\n[B]\nk=2\nx = 3 \n\n[C]\nn=5\n");
  EXPECT_EQ(SetEntry("", "C", "n", "5"), "[C]\nn=5\n");
  EXPECT_EQ(DeleteEntry(text, "B", "k"), "# c\n[A]\nk=1\n\n[B]\nx = 3 \n");
  // Deleting a missing key returns the text unchanged.
  EXPECT_EQ(DeleteEntry(text, "B", "missing"), text);
}

}  // namespace
