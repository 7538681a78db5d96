#pragma once
// Files that the programs make for the user under a name of their own choice: never written over
// a file that is there already.
#include <functional>
#include <string>

// Creates an empty file <folder>/<stem><extension>, or <stem>_2<extension>, _3 ... for the first
// name that is free, and returns its path. The name is taken by the creation itself, so a file
// that appears meanwhile is never overwritten. Throws TFileError when none can be created.
std::string CreateFreeFile(const std::string& folder, const std::string& stem,
                           const std::string& extension);

// `text` cut to at most `bytes` bytes without splitting a UTF-8 character.
std::string CutUtf8(const std::string& text, std::size_t bytes);
// The longest file name `folder` takes (NAME_MAX where the system cannot say).
std::size_t LongestFileName(const std::string& folder);

// The first name <folder>/<stem><extension>, <stem>_2<extension> ... that `claim` takes: it
// returns 0 when it took the name, EEXIST when the name is taken, or another errno (thrown as
// TFileError naming the path). A stem too long for the folder is cut (whole UTF-8 characters).
std::string ClaimFreeName(const std::string& folder, const std::string& stem,
                          const std::string& extension,
                          const std::function<int(const std::string& path)>& claim);

// Writes a new file under the first free name (as CreateFreeFile) with `write(path)` and returns
// the path; when `write` throws, the claimed file is removed and the error passed on.
std::string WriteFreeFile(const std::string& folder, const std::string& stem,
                          const std::string& extension,
                          const std::function<void(const std::string& path)>& write);
