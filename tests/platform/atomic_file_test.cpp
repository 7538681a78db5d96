/*
 * Checks WriteFileAtomically, ReadWholeFile, FileExists and WriteProblem in a fresh temporary
 * folder. A write leaves either the complete new content or the old file untouched, never a stray
 * temporary file, and failures come out as errors naming the path. A replacement umask counts
 * every call so the thread test can show writes never set the process mask, while ProcessUmask
 * reads the mask from /proc without changing it.
 */
#include "platform/atomic_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>
#include <stdexcept>

#include "test_support.h"

using namespace testsupport;
namespace fs = std::filesystem;

// Counts the calls of umask in this program (ours replaces the C library's for the whole test
// program and passes the call on): the only way to ask for the umask is to set it.
std::atomic<int> umaskCalls{0};
// With C linkage it takes the place of the C library's umask; the raw syscall passes the request
// on without calling umask again.
extern "C" mode_t umask(mode_t mask) {
  ++umaskCalls;
  return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

namespace {

using AtomicFileTest = TempDirTest;

// Counts every entry of the folder; the tests compare it with the files they wrote to show no
// temporary file stays.
std::size_t EntriesIn(const fs::path& dir) {
  return static_cast<std::size_t>(
      std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST_F(AtomicFileTest, WritesAndReplaces) {
  const std::string path = Path("a.cfg");
  WriteFileAtomically(path, std::string("first"));
  EXPECT_EQ(ReadWholeFile(path), "first");
  WriteFileAtomically(path, std::string("second, longer"));
  EXPECT_EQ(ReadWholeFile(path), "second, longer");
  EXPECT_EQ(EntriesIn(dir_), 1u) << "no temporary file left behind";
}

TEST_F(AtomicFileTest, FailedWriterKeepsTheOldFile) {
  const std::string path = Path("a.cfg");
  WriteFileAtomically(path, std::string("old"));
  // A writer that throws has its own exception come through unchanged, while one that returns
  // false becomes a file error; neither replaces the old content.
  EXPECT_THROW(WriteFileAtomically(path,
                                   [](std::FILE* f) -> bool {
                                     std::fputs("half", f);
                                     throw std::runtime_error("writer broke");
                                   }),
               std::runtime_error);
  EXPECT_EQ(ReadWholeFile(path), "old");
  ExpectFileError([&] { WriteFileAtomically(path, [](std::FILE*) { return false; }); }, path,
                  "cannot write file");
  EXPECT_EQ(ReadWholeFile(path), "old");
  EXPECT_EQ(EntriesIn(dir_), 1u);
}

TEST_F(AtomicFileTest, NewFileWhoseWriterFailsIsNotCreated) {
  const std::string path = Path("new.bmp");
  EXPECT_THROW(WriteFileAtomically(path, [](std::FILE*) -> bool { throw std::bad_alloc(); }),
               std::bad_alloc);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_EQ(EntriesIn(dir_), 0u);
}

// The process umask as /proc shows it: reading it there does not set it.
mode_t ProcessUmask() {
  std::ifstream status("/proc/self/status");
  std::string line;
  // rfind from position 0 is a prefix test; the value after the six-character label is octal, so a
  // line "Umask:\t0022" gives 022.
  while (std::getline(status, line))
    if (line.rfind("Umask:", 0) == 0) return static_cast<mode_t>(std::stoul(line.substr(6), nullptr, 8));
  ADD_FAILURE() << "no Umask line in /proc/self/status";
  // After recording the failure a usual mask is returned so the caller's checks still run.
  return 022;
}

TEST_F(AtomicFileTest, PermissionsFollowUmaskOrTheOldFile) {
  const std::string fresh = Path("fresh");
  WriteFileAtomically(fresh, std::string("x"));
  struct stat st {};
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  // A new file gets 0666 minus the umask, e.g. umask 022 gives 0644; after chmod 0600 the
  // replacement keeps the old file's mode instead.
  EXPECT_EQ(st.st_mode & 0777, 0666u & ~ProcessUmask());
  chmod(fresh.c_str(), 0600);
  WriteFileAtomically(fresh, std::string("y"));
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(AtomicFileTest, ErrorsNameTheFile) {
  const std::string inMissing = Path("no/such/a.cfg");
  ExpectFileError([&] { WriteFileAtomically(inMissing, std::string("x")); }, inMissing,
                  "cannot create file");
  ExpectFileError([&] { ReadWholeFile(Path("missing")); }, Path("missing"), "file not found");
  // Reading a folder is its own error, and FileExists is false for a folder just as for a missing
  // path.
  ExpectFileError([&] { ReadWholeFile(dir_.string()); }, dir_.string(), "folder");
  EXPECT_FALSE(FileExists(dir_.string()));
  EXPECT_FALSE(FileExists(Path("missing")));
  WriteFileAtomically(Path("there"), std::string());
  EXPECT_TRUE(FileExists(Path("there")));
  EXPECT_EQ(ReadWholeFile(Path("there")), "");
}

// Writes on several threads at once (frames beside settings) neither touch the process umask,
// which asking for it would set for a moment, nor give a file another mode.
TEST_F(AtomicFileTest, WritesLeaveTheUmaskAlone) {
  const mode_t mask = ProcessUmask();
  const int callsBefore = umaskCalls.load();
  std::vector<std::thread> threads;
  // Four threads of 25 writes each make 100 files at once.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([this, t] {
      for (int i = 0; i < 25; ++i)
        WriteFileAtomically(Path("f" + std::to_string(t) + "_" + std::to_string(i)), "x");
    });
  for (std::thread& thread : threads) thread.join();
  // umaskCalls counts every call in the process, so an unchanged total shows no write asked for
  // the mask.
  EXPECT_EQ(umaskCalls.load(), callsBefore);
  EXPECT_EQ(ProcessUmask(), mask);
  for (const auto& entry : fs::directory_iterator(dir_))
    EXPECT_EQ(static_cast<mode_t>(entry.status().permissions()) & 0777, 0666u & ~mask)
        << entry.path();
}

}  // namespace

TEST_F(AtomicFileTest, WriteProblemForeseesFailures) {
  std::filesystem::create_directories(Path("folder"));
  struct Case {
    std::string path;
    bool problem;
  } cases[] = {{Path("new.cfg"), false}, {Path("folder"), true}, {Path("missing/new.cfg"), true}};
  WriteFileAtomically(Path("old.cfg"), "x");
  for (const Case& c : cases) {
    // WriteProblem returns an empty string where a write would succeed and otherwise a message
    // naming the path; a folder and a missing parent both count as problems.
    const std::string problem = WriteProblem(c.path);
    EXPECT_EQ(!problem.empty(), c.problem) << c.path << ": " << problem;
    if (c.problem) {
      EXPECT_NE(problem.find(c.path), std::string::npos) << problem;
    }
  }
  EXPECT_EQ(WriteProblem(Path("old.cfg")), "");
  // Nothing is left behind.
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_)) ++entries;
  // Only the created folder and old.cfg remain, so probing the paths created no file.
  EXPECT_EQ(entries, 2) << "folder and old.cfg only";
}
