#include "emit/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

namespace {

const char kWriteFailure[] = "Fail to write output file !";

// A short name, so that the temporary fits wherever the final name does:
// the final name's directory, ".tf" and six letters or digits.
std::string TemporaryName(const std::string& name, std::uint64_t bits) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::size_t slash = name.rfind('/');
  std::string temporary = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  temporary += ".tf";
  for (int i = 0; i < 6; ++i, bits /= sizeof kDigits - 1)
    temporary += kDigits[bits % (sizeof kDigits - 1)];
  return temporary;
}

// Opens a new file beside `name` that no one else uses; -1 on failure.
int CreateTemporary(const std::string& name, std::string& temporary) {
  static std::mt19937_64 random(
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(getpid()) << 32));
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryName(name, random());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

bool WriteAll(int fd, const std::string& content) {
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t done = write(fd, content.data() + written, content.size() - written);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    written += static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace

void WriteOutputFile(const std::string& name, const std::string& content) {
  std::string temporary;
  const int fd = CreateTemporary(name, temporary);
  if (fd < 0) throw kWriteFailure;
  const bool written = WriteAll(fd, content);
  const bool closed = close(fd) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), name.c_str()) != 0) {
    unlink(temporary.c_str());
    throw kWriteFailure;
  }
}
