#include "driver/output.h"

#include <unistd.h>

#include <cstdio>

namespace {

// Large enough that a dump goes out in few writes.
constexpr std::size_t kBufferSize = 1 << 20;

bool SetUpStream() {
  const bool terminal = isatty(STDOUT_FILENO) == 1;
  if (!terminal) std::setvbuf(stdout, nullptr, _IOFBF, kBufferSize);
  return terminal;
}

}  // namespace

void WriteLine(std::initializer_list<std::string_view> parts) {
  static const bool terminal = SetUpStream();
  // The run has one thread: the stream's lock would only cost time per part.
  for (std::string_view part : parts) fwrite_unlocked(part.data(), 1, part.size(), stdout);
  putc_unlocked('\n', stdout);
  if (terminal) std::fflush(stdout);
}

bool FlushOutput() { return std::fflush(stdout) == 0 && !std::ferror(stdout); }
