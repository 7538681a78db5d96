// Every writer replaces a file the same way: the old file's mode kept, a link kept and its target
// replaced, a FIFO or device refused, names of any valid length, nothing left by a signal, and a
// finished file that never takes an earlier one's place unasked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/bmp.h"
#include "platform/errors.h"
#include "platform/free_name.h"
#include "platform/picture_file.h"
#include "test_support.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempDirTest;

TDIB SmallPicture() {
  TDIB picture;
  picture.SetSize(8, 4, 24);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 24; ++x) picture.ScanLine(y)[x] = static_cast<std::uint8_t>(x * 10 + y);
  return picture;
}

struct TWriter {
  const char* what;
  const char* extension;
  std::function<void(const std::string& path)> write;
};

const std::vector<TWriter>& Writers() {
  static const std::vector<TWriter> writers = {
      {"text", ".cfg", [](const std::string& p) { WriteFileAtomically(p, std::string("new")); }},
      {"BMP", ".bmp", [](const std::string& p) { WriteBmp(SmallPicture(), p); }},
      {"PNG", ".png", [](const std::string& p) { WritePicture(SmallPicture(), p, 90); }},
      {"JPEG", ".jpg", [](const std::string& p) { WritePicture(SmallPicture(), p, 90); }},
  };
  return writers;
}

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return st.st_mode;
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

using FileReplacementTest = TempDirTest;

TEST_F(FileReplacementTest, AReplacedFileKeepsItsMode) {
  for (const TWriter& w : Writers())
    for (mode_t mode : {0600, 0640, 0604, 0755}) {
      const std::string path = Path(std::string("out") + w.extension);
      WriteFileAtomically(path, std::string("old"));
      ASSERT_EQ(chmod(path.c_str(), mode), 0);
      w.write(path);
      EXPECT_EQ(ModeOf(path) & 07777, mode) << w.what << " " << std::oct << mode;
      EXPECT_NE(ReadWholeFile(path), "old") << w.what;
      fs::remove(path);
    }
  EXPECT_TRUE(fs::is_empty(dir_));
}

// The link stays a link; the file it points to (here in another folder, by a relative path)
// gets the new content. A link to nothing yet makes the file it names.
TEST_F(FileReplacementTest, ALinkStaysAndItsTargetIsReplaced) {
  fs::create_directories(Path("real"));
  for (const TWriter& w : Writers())
    for (bool dangling : {false, true}) {
      const std::string target = Path(std::string("real/target") + w.extension);
      const std::string link = Path(std::string("link") + w.extension);
      if (!dangling) WriteFileAtomically(target, std::string("old"));
      fs::create_symlink(std::string("real/target") + w.extension, link);
      w.write(link);
      EXPECT_TRUE(fs::is_symlink(link)) << w.what << (dangling ? " dangling" : "");
      ASSERT_TRUE(fs::is_regular_file(target)) << w.what;
      EXPECT_NE(ReadWholeFile(target), "old") << w.what;
      EXPECT_EQ(Names(Path("real")), std::vector<std::string>{std::string("target") + w.extension})
          << "nothing left beside the target";
      fs::remove(link);
      fs::remove(target);
    }
}

// A FIFO as output is refused with a message, never written (which would block or feed a
// reader); a device likewise.
TEST_F(FileReplacementTest, AFifoOrADeviceIsRefused) {
  for (const TWriter& w : Writers()) {
    const std::string fifo = Path(std::string("pipe") + w.extension);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A reader is there, so a writer that opened the FIFO would not block but succeed.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::string device = Path(std::string("null") + w.extension);
    fs::create_symlink("/dev/null", device);
    for (const std::string& path : {fifo, device}) {
      try {
        w.write(path);
        ADD_FAILURE() << w.what << " wrote " << path;
      } catch (const TFileError& e) {
        EXPECT_EQ(e.FileName(), path);
        EXPECT_NE(e.Reason().find("not a regular file"), std::string::npos) << e.what();
      }
      EXPECT_FALSE(WriteProblem(path).empty()) << path;
    }
    char byte = 0;
    EXPECT_LE(read(reader, &byte, 1), 0) << "nothing reached the FIFO";
    close(reader);
    EXPECT_TRUE(S_ISFIFO(ModeOf(fifo)));
    EXPECT_TRUE(fs::is_symlink(device));
    fs::remove(fifo);
    fs::remove(device);
  }
  EXPECT_TRUE(fs::is_empty(dir_));
}

// A name of the longest valid length is written (its temporary name is shortened to fit), also
// when cutting it meets a character of several bytes.
TEST_F(FileReplacementTest, TheLongestNamesAreWritten) {
  const std::size_t longest = LongestFileName(dir_.string());
  for (const TWriter& w : Writers())
    for (const std::string& fill : {std::string("a"), std::string("\xc3\xa4")}) {
      std::string stem;
      while (stem.size() + fill.size() + std::strlen(w.extension) <= longest) stem += fill;
      const std::string path = Path(stem + w.extension);
      w.write(path);
      EXPECT_TRUE(fs::is_regular_file(path)) << w.what;
      const std::string temp = TemporaryNameFor(path);
      const std::string tempName = temp.substr(temp.rfind('/') + 1);
      EXPECT_LE(tempName.size(), longest);
      EXPECT_NE(tempName.find(w.extension), std::string::npos) << "keeps the extension";
      EXPECT_EQ(Names(dir_).size(), 1u) << w.what;
      fs::remove(path);
    }
}

TEST_F(FileReplacementTest, FreeNamesOfAnyStemFit) {
  const std::string stem(400, 'm');
  const std::string first = CreateFreeFile(dir_.string(), stem, ".bmp");
  const std::string second = CreateFreeFile(dir_.string(), stem, ".bmp");
  EXPECT_NE(first, second);
  for (const std::string& path : {first, second}) {
    EXPECT_LE(fs::path(path).filename().string().size(), LongestFileName(dir_.string()));
    EXPECT_TRUE(fs::is_regular_file(path));
  }
  EXPECT_EQ(fs::path(second).filename().string().substr(fs::path(first).stem().string().size()),
            "_2.bmp");
}

// A file finished beside an earlier one never replaces it: it takes the first free name.
TEST_F(FileReplacementTest, CommitBesideNeverReplacesAnEarlierFile) {
  const std::string path = Path("clip.avi");
  const struct {
    const char* what;
    std::vector<std::string> earlier;
    std::string expected;
  } cases[] = {
      {"free name", {}, "clip.avi"},
      {"taken", {"clip.avi"}, "clip_2.avi"},
      {"taken twice", {"clip.avi", "clip_2.avi"}, "clip_3.avi"},
  };
  for (const auto& c : cases) {
    for (const std::string& name : c.earlier) WriteFileAtomically(Path(name), std::string("mine"));
    TFileReplacement file(path);
    std::fputs("frames", file.Stream());
    EXPECT_EQ(file.CommitBeside(), Path(c.expected)) << c.what;
    EXPECT_EQ(ReadWholeFile(Path(c.expected)), "frames") << c.what;
    for (const std::string& name : c.earlier) EXPECT_EQ(ReadWholeFile(Path(name)), "mine");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

// A signal that ends the program removes the replacements not yet committed, then ends it as
// it would have; a committed file and the earlier file stay.
TEST_F(FileReplacementTest, ASignalRemovesTheTemporaries) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    WriteFileAtomically(Path("kept.cfg"), std::string("earlier"));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      RemoveTemporariesOnSignals();
      TFileReplacement a(Path("kept.cfg")), b(Path("video.mp4"));
      WriteFileAtomically(Path("done.cfg"), std::string("done"));
      std::fputs("half", a.Stream());
      std::fflush(a.Stream());
      if (write(ready[1], "r", 1) != 1) _exit(3);
      for (;;) pause();
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    EXPECT_EQ(Names(dir_).size(), 4u) << "kept, done and two temporaries";
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << signal;
    EXPECT_EQ(Names(dir_), (std::vector<std::string>{"done.cfg", "kept.cfg"})) << signal;
    EXPECT_EQ(ReadWholeFile(Path("kept.cfg")), "earlier");
    fs::remove(Path("done.cfg"));
  }
}

}  // namespace
