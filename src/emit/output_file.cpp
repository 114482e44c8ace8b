#include "emit/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

const char kWriteFailure[] = "Fail to write output file !";

// Opens a new file beside `name` that no one else uses; -1 on failure.
int CreateTemporary(const std::string& name, std::string& temporary) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = name + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(attempt);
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
