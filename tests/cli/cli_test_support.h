/*
 * Shared helpers for the CLI tests. TScratch, built on the temp-folder fixture, turns a tool path
 * and its arguments into one quoted shell line and runs it with std::system. It returns a TResult
 * with the exit status plus standard error and standard output, read back from capture files in
 * the scratch folder. The image helpers build a fixed 24-bit texture and compare two TDIBs by
 * colour. LineCount lets tests check that a failure printed exactly one line.
 */
#pragma once
// Runs a command-line tool in a scratch folder and collects its exit status and standard error.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../support/temp_dir.h"
#include "platform/dib.h"

namespace cli_test {

struct TResult {
  // -1 until Run fills it; after that, the exit code, or 128 plus the signal number when the tool
  // was killed.
  int status = -1;
  std::string err;
  std::string out;
};

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  // Wraps the text in single quotes, inside which the shell expands nothing; an embedded quote
  // closes, escapes and reopens the quoting, so it's becomes 'it'\''s'.
  for (char c : s) q += (c == '\'') ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  // Reads the whole file in binary; a file that cannot be opened yields an empty string.
  ss << in.rdbuf();
  return ss.str();
}

class TScratch : public testsupport::TTempDirTest {
 protected:
  TResult Run(const std::string& tool, const std::vector<std::string>& args) const {
    std::string cmd = Quote(tool);
    for (const auto& a : args) cmd.append(" ").append(Quote(a));
    // Both capture files sit in the scratch folder and are removed before returning, so folder
    // listings in the tests never see them.
    const auto errFile = dir_ / ".stderr", outFile = dir_ / ".stdout";
    cmd.append(" >").append(Quote(outFile.string()));
    // Standard input comes from /dev/null, so a tool that read it would get end of file at once
    // instead of waiting.
    cmd.append(" 2>").append(Quote(errFile.string())).append(" </dev/null");
    const int raw = std::system(cmd.c_str());
    TResult r;
    // On POSIX, std::system returns a wait status; a death by signal is mapped to 128 plus the
    // signal, as shells report it, so SIGTERM (15) gives 143.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.err = Slurp(errFile);
    r.out = Slurp(outFile);
    std::filesystem::remove(errFile);
    std::filesystem::remove(outFile);
    return r;
  }

  // Files in the scratch folder other than `keep`.
  std::vector<std::string> OtherFiles(const std::vector<std::string>& keep) const {
    std::vector<std::string> found;
    // Looks only at the top level, in whatever order the directory yields.
    for (const auto& e : std::filesystem::directory_iterator(dir_)) {
      const std::string n = e.path().filename().string();
      if (std::find(keep.begin(), keep.end(), n) == keep.end()) found.push_back(n);
    }
    return found;
  }
};

inline int LineCount(const std::string& s) {
  // Counts newline characters, so a message without a final newline counts as zero lines.
  return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

// The same colours pixel for pixel, whatever the depth and table of each.
inline bool SamePixels(const TDIB& a, const TDIB& b) {
  // Sizes are compared first so PixelColor is only asked for coordinates both images have.
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.PixelColor(x, y) != b.PixelColor(x, y)) return false;
  return true;
}

// A small 24-bit texture of smooth colours.
inline TDIB Texture() {
  TDIB t;
  t.SetSize(12, 12, 24);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      std::uint8_t* p = t.ScanLine(y) + 3 * x;
      p[0] = static_cast<std::uint8_t>(20 * x), p[1] = static_cast<std::uint8_t>(20 * y);
      // Products wrap through the 8-bit cast: at x = y = 11, 7 * 121 = 847 becomes 79.
      p[2] = static_cast<std::uint8_t>(7 * x * y);
    }
  return t;
}

}  // namespace cli_test
