/*
 * Writes the content to a freshly created neighbour of the target and renames it into place, so
 * that a reader of the path finds either the old file or the complete new one. A failure after the
 * creation removes the neighbour again.
 */
#include "platform/file_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>

namespace {

// The final name's directory, ".tf" and six letters or digits: a short name
// fits wherever the final one does.
std::string TemporaryName(const std::string& path, std::uint64_t bits) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  constexpr std::uint64_t kBase = sizeof kDigits - 1;
  const std::size_t slash = path.rfind('/');
  std::string temporary = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  temporary += ".tf";
  // The low digit comes first: bits of 63 give "1", "1" and four zeros, so the name is
  // ".tf110000".
  for (int i = 0; i < 6; ++i, bits /= kBase) temporary += kDigits[bits % kBase];
  return temporary;
}

// Opens a new file beside `path` that no one else uses; -1 on failure.
int CreateTemporary(const std::string& path, std::string& temporary) {
  thread_local std::mt19937_64 random(
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(getpid()) << 32) ^ std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryName(path, random());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL turns a name already taken into EEXIST, the one failure that another name can cure.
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

int ReplaceFile(const std::string& path, const std::string& content) {
  std::string temporary;
  const int fd = CreateTemporary(path, temporary);
  if (fd < 0) return errno;
  const bool written = WriteAll(fd, content);
  // Saved at once, because close may overwrite the errno of a failed write.
  const int writeErrno = errno;
  const bool closed = close(fd) == 0;
  if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0) return 0;
  // After a complete write, errno still belongs to the close or the rename that failed.
  const int failure = written ? errno : writeErrno;
  unlink(temporary.c_str());
  return failure != 0 ? failure : EIO;
}
