// How dotweave-cli's outputs treat the files they replace: the mode, a link and its target, a FIFO,
// the longest names, and Ctrl+C or a kill in the middle of a long video.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "cli/common/exit_status.h"
#include "cli_test_support.h"
#include "platform/bmp.h"
#include "platform/bmp_sequence.h"
#include "platform/color.h"
#include "platform/free_name.h"

namespace {

namespace fs = std::filesystem;
using cli_test::TResult;
using Clock = std::chrono::steady_clock;

// Path of the tool under test, from the DW_CLI macro.
const std::string kCli = DW_CLI;

TDIB Mask(int width, int height, int frame) {
  TDIB d;
  d.SetColorTable(GreyRamp());
  d.SetSize(width, height, 8);
  for (int y = height / 4; y < 3 * height / 4; ++y)
    for (int x = width / 8 + frame; x < width / 2 + frame && x < width; ++x) d.ScanLine(y)[x] = 200;
  return d;
}

class DotweaveCliFiles : public cli_test::TScratch {
 protected:
  void SetUp() override {
    TScratch::SetUp();
    WriteBmp(Mask(64, 32, 0), Path("mask.bmp"));
    WriteBmp(cli_test::Texture(), Path("photo.bmp"));
  }
  // Each command that writes `out` (the name's extension says what it writes).
  struct TCommand {
    const char* what;
    const char* extension;
    // Arguments without the output; Write appends -o and the path.
    std::vector<std::string> args;
  };
  std::vector<TCommand> Commands() const {
    const std::string mask = Path("mask.bmp"), photo = Path("photo.bmp");
    // Covers PNG, GIF and AVI outputs through render, text, and pair in the cross, wiggle and
    // sweep layouts.
    return {
        {"render", ".png", {"render", mask, "--set", "Randm=1"}},
        {"text", ".png", {"text", "Hi", "--size", "64x32"}},
        {"still pair", ".png", {"pair", mask, "--image", photo, "--layout", "cross"}},
        {"wiggle", ".gif", {"pair", mask, "--image", photo, "--layout", "wiggle"}},
        {"sweep", ".avi", {"pair", mask, "--image", photo, "--layout", "sweep"}},
    };
  }
  TResult Write(const TCommand& c, const std::string& out) const {
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", out});
    return Run(kCli, args);
  }
  std::vector<std::string> Names(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    // Sorted so comparisons do not depend on directory order.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(DotweaveCliFiles, AReplacedOutputKeepsItsMode) {
  for (const TCommand& c : Commands()) {
    const std::string out = Path(std::string("out") + c.extension);
    std::ofstream(out) << "earlier";
    // The earlier file gets mode 0600, so the test can see whether the replacement keeps it.
    ASSERT_EQ(chmod(out.c_str(), 0600), 0);
    const TResult r = Write(c, out);
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    struct stat st {};
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << c.what;
    // The content must have changed, so the run really wrote the file.
    EXPECT_NE(cli_test::Slurp(out), "earlier") << c.what;
    fs::remove(out);
  }
  // Only SetUp's two files remain: no temporary or capture file is left after the runs.
  EXPECT_EQ(Names(dir_.string()), (std::vector<std::string>{"mask.bmp", "photo.bmp"}));
}

TEST_F(DotweaveCliFiles, ALinkStaysAndItsTargetGetsTheOutput) {
  fs::create_directories(Path("real"));
  for (const TCommand& c : Commands()) {
    const std::string target = Path(std::string("real/target") + c.extension);
    const std::string link = Path(std::string("link") + c.extension);
    std::ofstream(target) << "earlier";
    // The link points at a file in real/, which holds only that target, so a file left beside the
    // target would show in the count below.
    fs::create_symlink(target, link);
    const TResult r = Write(c, link);
    ASSERT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_TRUE(fs::is_symlink(link)) << c.what;
    EXPECT_NE(cli_test::Slurp(target), "earlier") << c.what;
    // real/ must hold exactly one file: the target, rewritten through the link, with nothing left
    // next to it.
    EXPECT_EQ(Names(Path("real")).size(), 1u) << c.what;
    fs::remove(link);
    fs::remove(target);
  }
}

TEST_F(DotweaveCliFiles, AFifoIsRefusedWithAMessage) {
  for (const TCommand& c : Commands()) {
    const std::string fifo = Path(std::string("pipe") + c.extension);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening the read end non-blocking makes this open return at once even though no writer
    // exists yet.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // a writer would not block
    const TResult r = Write(c, fifo);
    EXPECT_EQ(r.status, kExitUnwritable) << c.what << ": " << r.err;
    // The message must name the FIFO path and say it is not a regular file.
    EXPECT_NE(r.err.find(fifo), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << c.what << ": " << r.err;
    char byte = 0;
    // read returns 0 or -1 when no byte is waiting, so anything above 0 means data reached the
    // FIFO.
    EXPECT_LE(read(reader, &byte, 1), 0) << c.what << ": nothing reached the FIFO";
    close(reader);
    // The FIFO itself must still exist and must not have been replaced by a regular file.
    EXPECT_TRUE(fs::is_fifo(fifo)) << c.what;
    fs::remove(fifo);
  }
}

TEST_F(DotweaveCliFiles, TheLongestNamesAreWritten) {
  const std::size_t longest = LongestFileName(dir_.string());
  for (const TCommand& c : Commands()) {
    // Padding with n makes the whole name, extension included, exactly longest characters long; if
    // longest is 255, .png gets 251 n's.
    const std::string name = std::string(longest - std::strlen(c.extension), 'n') + c.extension;
    const TResult r = Write(c, Path(name));
    EXPECT_EQ(r.status, 0) << c.what << ": " << r.err;
    EXPECT_TRUE(fs::is_regular_file(Path(name))) << c.what;
    fs::remove(Path(name));
  }
}

// Ctrl+C (or a kill) in the middle of a video ends the run at once and removes the temporary
// file; the earlier file of that name stays.
TEST_F(DotweaveCliFiles, AnInterruptedVideoLeavesNoTemporary) {
  // Many frames rendered at 800 x 600 keep the run going long enough to be interrupted while a
  // temporary is being written.
  constexpr int kFrames = 400;
  for (int i = 0; i < kFrames; ++i) WriteBmp(Mask(96, 48, i % 40), SequenceFileName(Path("m"), i));
  WriteBmp(Mask(800, 600, 0), Path("big.bmp"));
  const std::vector<std::vector<std::string>> runs = {
      {"animate", Path("m0000.bmp"), "--set", "Randm=1", "--set", "CustomRez=1", "--set",
       "PWidth=800", "--set", "PHeight=600", "-o", Path("out.avi")},
      {"pair", Path("big.bmp"), "--image", Path("photo.bmp"), "--layout", "sweep", "--views", "16",
       "--fps", "60", "-o", Path("out.avi")},
  };
  const struct {
    const std::vector<std::string>& args;
    int signal;
  } cases[] = {{runs[0], SIGINT}, {runs[0], SIGTERM}, {runs[1], SIGINT}};
  for (const auto& [args, signal] : cases) {
    {
      std::ofstream(Path("out.avi")) << "earlier";
      const pid_t pid = fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        // execv takes non-const char pointers, hence the casts; the strings stay valid up to the
        // exec.
        std::vector<char*> argv = {const_cast<char*>(kCli.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int null = open("/dev/null", O_WRONLY);
        // The child's standard error goes to /dev/null, so the tool's messages do not mix into the
        // test output.
        dup2(null, 2);
        execv(argv[0], argv.data());
        // Reached only if execv fails; _exit leaves at once, without running atexit handlers or
        // flushing stdio buffers inherited from the test process.
        _exit(127);
      }
      // Frames are on their way when the temporary has grown.
      std::string temp;
      // Polls about every millisecond, for up to 60 seconds, for a name containing .tmp- with a
      // nonzero size.
      for (const auto end = Clock::now() + std::chrono::seconds(60);
           temp.empty() && Clock::now() < end;) {
        for (const auto& e : fs::directory_iterator(dir_)) {
          std::error_code ec;
          // The error_code overload keeps a file that vanishes between listing and sizing from
          // throwing.
          if (e.path().filename().string().find(".tmp-") != std::string::npos &&
              fs::file_size(e.path(), ec) > 0)
            temp = e.path();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_FALSE(temp.empty()) << args[0] << ": no temporary seen";
      // The signal is sent only after a temporary was seen, so the tool is interrupted in the
      // middle of the video.
      kill(pid, signal);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      // The tool must end by that same signal, not by exiting with a status.
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << args[0] << " " << status;
      EXPECT_FALSE(fs::exists(temp)) << args[0] << ": " << temp;
      // The out.avi written before the run must still hold earlier.
      EXPECT_EQ(cli_test::Slurp(Path("out.avi")), "earlier") << args[0];
    }
  }
}

}  // namespace
