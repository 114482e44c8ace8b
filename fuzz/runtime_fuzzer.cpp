// Reads the fuzzer's bytes as a document with the parser generated from
// examples/config.xml: Parse() and every accessor, as a program that uses
// the parser would. A crash, a sanitizer report, an exception out of
// Parse() or a DOM object alive after the parser is gone is a finding.

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "ConfigParser.h"

namespace {

// The parser reads files; an in-memory file spares the disk.
class MemoryFile {
 public:
  MemoryFile() : fd_(memfd_create("document.xml", MFD_CLOEXEC)) {
    if (fd_ < 0) __builtin_trap();
  }
  ~MemoryFile() { close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  const std::string& Fill(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(fd_, 0) != 0 || pwrite(fd_, data, size, 0) != static_cast<ssize_t>(size))
      __builtin_trap();
    return path_;
  }

 private:
  int fd_;
  std::string path_ = "/proc/self/fd/" + std::to_string(fd_);
};

std::size_t ReadEverything(CConfigParser& parser) {
  std::size_t read = parser.GetXMLValueByType(CConfigParser::Name).size() +
                     parser.GetXMLValueByType(CConfigParser::Version).size();
  for (const Item& item : parser.GetItem()) read += item.id.size() + item.label.size();
  return read;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MemoryFile file;
  {
    CConfigParser parser(file.Fill(data, size).c_str());
    bool parsed = false;
    try {
      parsed = parser.Parse();
    } catch (...) {
      __builtin_trap();
    }
    if (parsed)
      ReadEverything(parser);
    else if (!parser.GetItem().empty())
      __builtin_trap();
  }
  if (LiveComObjects() != 0) __builtin_trap();
  return 0;
}
