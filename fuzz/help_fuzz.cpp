// Help files come from outside the program's control once installed: no page, contents file or
// compiled help file may crash the reader, the search index or the contents list. An input that
// starts like a compiled help file ("ITSF") is opened as one; every input is read as a page too.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "shared/core/chm_file.h"
#include "shared/core/help_index.h"

namespace {

void ReadAsCompiledFile(const std::string& bytes) {
  const int fd = memfd_create("help_fuzz.chm", 0);
  if (fd < 0) return;
  if (write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
    TChmFile file("/proc/self/fd/" + std::to_string(fd));
    const THelpIndex index(file);
    (void)index.Search("stereogram");
    if (auto contents = file.Read(file.ContentsFile())) (void)ParseContents(*contents);
  }
  close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  THelpIndex index;
  index.AddPage("page.htm", bytes);
  (void)index.Search("depth mask");
  (void)index.Search(bytes.substr(0, 32));
  (void)ParseContents(bytes);
  if (bytes.starts_with("ITSF")) ReadAsCompiledFile(bytes);
  return 0;
}
