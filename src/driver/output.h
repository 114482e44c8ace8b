#pragma once

// Standard output of a run, or a stream that stands in for it. On a
// terminal each line is flushed as it is written. To a file or pipe, lines
// collect in a large buffer that is written in blocks: a flush per line
// there costs more than the whole parse.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <string_view>

class StandardOutput {
 public:
  explicit StandardOutput(std::FILE* stream = stdout);

  // Writes the parts as one line.
  template <std::size_t N>
  void WriteLine(const std::array<std::string_view, N>& parts) {
    for (std::string_view part : parts) Append(part);
    Append("\n");
    if (terminal_) Flush();
  }
  void WriteLine(std::string_view text) { WriteLine(std::array<std::string_view, 1>{text}); }

  // Writes out whatever is buffered; false once any write has failed.
  bool Flush();

 private:
  // Large enough that a dump goes out in few writes.
  static constexpr std::size_t kBlockSize = 1 << 20;

  void Append(std::string_view part) {
    if (part.size() > kBlockSize - used_) {
      AppendLong(part);
      return;
    }
    std::copy(part.begin(), part.end(), block_.get() + used_);
    used_ += part.size();
  }
  void AppendLong(std::string_view part);
  void WriteOut(std::string_view bytes);

  std::FILE* const stream_;
  const bool terminal_;
  const std::unique_ptr<char[]> block_;
  std::size_t used_ = 0;
  bool failed_ = false;
};
