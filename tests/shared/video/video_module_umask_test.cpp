// Nothing in a program asks for the umask, the video module loaded at run time included: asking
// means setting it, and another thread creating a file meanwhile would get the value set in
// passing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "shared/video/video_module.h"

// Replaces the C library's umask for the whole program and the module it loads (the program
// exports it), counting the calls and passing them on.
std::atomic<int> umaskCalls{0};
extern "C" __attribute__((visibility("default"))) mode_t umask(mode_t mask) {
  ++umaskCalls;
  return static_cast<mode_t>(::syscall(SYS_umask, mask));
}

namespace {

TEST(VideoModuleUmask, NeitherTheProgramNorTheLoadedModuleAsksForTheUmask) {
  ASSERT_TRUE(EncoderExists("rawvideo")) << "the module loads";
  EXPECT_EQ(umaskCalls.load(), 0);
}

}  // namespace
