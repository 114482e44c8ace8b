#include "driver/output.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr std::size_t kBlockSize = 1 << 16;

std::string g_pending;

bool IsTerminal() {
  static const bool terminal = isatty(STDOUT_FILENO) == 1;
  return terminal;
}

}  // namespace

void WriteLine(std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) g_pending.append(part);
  g_pending += '\n';
  if (IsTerminal() || g_pending.size() >= kBlockSize) FlushOutput();
}

bool FlushOutput() {
  std::fwrite(g_pending.data(), 1, g_pending.size(), stdout);
  g_pending.clear();
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}
