#include "driver/output.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Large enough that a dump goes out in few writes.
constexpr std::size_t kBlockSize = 1 << 20;

std::string g_pending;

bool IsTerminal() {
  static const bool terminal = isatty(STDOUT_FILENO) == 1;
  return terminal;
}

bool WritePending() {
  const bool written =
      std::fwrite(g_pending.data(), 1, g_pending.size(), stdout) == g_pending.size();
  g_pending.clear();
  return written;
}

}  // namespace

void WriteLine(std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) g_pending.append(part);
  g_pending += '\n';
  if (IsTerminal()) {
    FlushOutput();
  } else if (g_pending.size() >= kBlockSize) {
    WritePending();
  }
}

bool FlushOutput() {
  const bool written = WritePending();
  return std::fflush(stdout) == 0 && written && !std::ferror(stdout);
}
