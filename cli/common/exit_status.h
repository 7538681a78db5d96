#pragma once
// The exit statuses of dotweave-cli and maskwright-cli, one meaning each, the errors that lead to
// them and the one way a failure is reported. Both tools' --help prints kExitStatusHelp, and the
// man pages and help pages are made from --help.
//
// Only a usage error prints the usage after its message; every other failure is one line.
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>

#include "platform/bmp_sequence.h"
#include "platform/errors.h"

enum TExitStatus : int {
  kExitSuccess = 0,
  kExitFailure = 1,     // the work failed for another reason (too little memory, ...)
  kExitUsage = 2,       // the command line does not fit the tool
  kExitBadValue = 3,    // an option, setting or text the tool does not take
  kExitUnreadable = 4,  // an input file cannot be read
  kExitUnwritable = 5,  // the output cannot be written
};

inline constexpr char kExitStatusHelp[] =
    "Exit status:\n"
    "  0  success\n"
    "  1  the work failed for another reason (such as too little memory)\n"
    "  2  usage error: an unknown command or option, a missing argument, options that do\n"
    "     not belong together (the usage follows the message)\n"
    "  3  a value that is not taken: an option's, a setting's (--set or the settings\n"
    "     file's) or the text's\n"
    "  4  an input file cannot be read (missing, unreadable or not of its kind)\n"
    "  5  the output cannot be written (an earlier file of that name is kept)\n"
    "Every failure but a usage error is reported in one line on standard error.\n";

// A command line that does not fit the tool.
class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value the tool does not take, worded for the user with its option or setting.
class TBadValueError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A file error names the output (or, for a BMP sequence "-o OUT.bmp" or "-o OUT", one of its
// frames OUT0000.bmp, ...) when the output could not be written; any other file is an input.
inline bool IsOutputFile(const std::string& fileName, const std::string& output) {
  if (output.empty()) return false;
  if (fileName == output) return true;
  std::string prefix, extension;
  if (!SequenceOutput(output, prefix, extension) || !fileName.starts_with(prefix)) return false;
  std::size_t i = prefix.size();
  while (i < fileName.size() && fileName[i] >= '0' && fileName[i] <= '9') ++i;
  return i > prefix.size() && fileName.substr(i) == extension;
}

// Reports the exception in flight (call it in a catch block) on `err` and gives its exit status.
inline int ReportFailure(std::ostream& err, const char* tool, const std::string& usage,
                         const std::string& output) {
  try {
    throw;
  } catch (const TUsageError& e) {
    err << tool << ": " << e.what() << "\n" << usage;
    if (!usage.ends_with('\n')) err << "\n";
    return kExitUsage;
  } catch (const TBadValueError& e) {
    err << tool << ": " << e.what() << "\n";
    return kExitBadValue;
  } catch (const TFileError& e) {
    err << tool << ": " << e.what() << "\n";
    return IsOutputFile(e.FileName(), output) ? kExitUnwritable : kExitUnreadable;
  } catch (const std::bad_alloc&) {
    err << tool << ": not enough memory for this work\n";
    return kExitFailure;
  } catch (const std::exception& e) {
    err << tool << ": " << e.what() << "\n";
    return kExitFailure;
  }
}
