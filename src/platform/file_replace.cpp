#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>

namespace {

// As many symlinks as Linux follows in one path.
constexpr int kMaxLinks = 40;

// The directory part of `path` with its slash, or "" for a bare name.
std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

// The final name's directory, ".tf" and six letters or digits: a short name
// fits wherever the final one does.
std::string TemporaryName(const std::string& path, std::uint64_t bits) {
  static const char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  constexpr std::uint64_t kBase = sizeof kDigits - 1;
  std::string temporary = DirectoryOf(path) + ".tf";
  for (int i = 0; i < 6; ++i, bits /= kBase) temporary += kDigits[bits % kBase];
  return temporary;
}

// The file that a replacement of some path replaces.
struct Target {
  std::string path;  // the path given, with its symlinks followed
  bool exists = false;
  struct stat status {};
};

int ReadLink(const std::string& link, std::string& text) {
  char buffer[PATH_MAX];
  const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer);
  if (length < 0) return errno;
  if (static_cast<std::size_t>(length) == sizeof buffer) return ENAMETOOLONG;
  text.assign(buffer, static_cast<std::size_t>(length));
  return 0;
}

// Follows the symlinks at `path`, each relative one from its own directory,
// to a name that is no symlink or names nothing yet; 0 or an errno.
int FollowLinks(const std::string& path, Target& target) {
  target.path = path;
  for (int links = 0;; ++links) {
    if (lstat(target.path.c_str(), &target.status) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(target.status.st_mode)) {
      target.exists = true;
      return 0;
    }
    if (links == kMaxLinks) return ELOOP;
    std::string text;
    if (const int error = ReadLink(target.path, text)) return error;
    target.path = !text.empty() && text[0] == '/' ? text : DirectoryOf(target.path) + text;
  }
}

ReplaceResult Failure(int error) { return {error, std::strerror(error)}; }

// Names what is in the way: the path itself, or the target it links to.
ReplaceResult Refusal(const std::string& path, const Target& target) {
  const bool directory = S_ISDIR(target.status.st_mode);
  const std::string what = directory ? "a directory" : "not a regular file";
  return {directory ? EISDIR : EINVAL, target.path == path
                                           ? "it is " + what
                                           : "it links to " + target.path + ", which is " + what};
}

// Opens a new file beside `path` that no one else uses; -1 on failure.
int CreateTemporary(const std::string& path, mode_t mode, std::string& temporary) {
  thread_local std::mt19937_64 random(
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      (static_cast<std::uint64_t>(getpid()) << 32) ^ std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryName(path, random());
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// An owner or group that this process may not give, or that its user
// namespace cannot name, is no failure: the new file keeps what it has.
bool MayNotGive(int error) { return error == EPERM || error == EINVAL; }

// Gives the new file the old one's owner and group, or failing that its
// group alone; 0 or an errno.
int KeepOwner(int fd, const struct stat& old) {
  if (fchown(fd, old.st_uid, old.st_gid) == 0) return 0;
  if (!MayNotGive(errno)) return errno;
  if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0 || MayNotGive(errno)) return 0;
  return errno;
}

// Gives the new file the old one's owner, group and mode, before a byte of
// it is written. A change of owner may clear setuid and setgid, so the mode
// comes last. 0 or an errno.
int TakeOver(int fd, const struct stat& old) {
  if (const int error = KeepOwner(fd, old)) return error;
  return fchmod(fd, old.st_mode & 07777) == 0 ? 0 : errno;
}

int WriteAll(int fd, const std::string& content) {
  std::size_t written = 0;
  while (written < content.size()) {
    const ssize_t done = write(fd, content.data() + written, content.size() - written);
    if (done < 0 && errno == EINTR) continue;
    if (done < 0) return errno;
    if (done == 0) return EIO;
    written += static_cast<std::size_t>(done);
  }
  return 0;
}

// Writes the new file `fd` that replaces `target`, and syncs it when asked,
// so that the rename cannot reach the disk before the content; 0 or an errno.
int Fill(int fd, const Target& target, const std::string& content, Durability durability) {
  if (target.exists) {
    if (const int error = TakeOver(fd, target.status)) return error;
  }
  if (const int error = WriteAll(fd, content)) return error;
  if (durability == Durability::kRegenerable) return 0;
  return fsync(fd) == 0 ? 0 : errno;
}

// Syncs the directory entry of a renamed file. A failure here is not
// reported: the new content is in place under its name, and whatever a
// crash makes of the rename, the file holds the old content or the new.
// Telling the caller that the write failed would be the one thing untrue;
// and some file systems cannot sync a directory at all.
void SyncDirectory(const std::string& file) {
  const std::string directory = DirectoryOf(file);
  const int fd =
      open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

ReplaceResult ReplaceFile(const std::string& path, const std::string& content,
                          Durability durability) {
  Target target;
  if (const int error = FollowLinks(path, target)) return Failure(error);
  if (target.exists && !S_ISREG(target.status.st_mode)) return Refusal(path, target);
  // Owner-only until the old file's mode is set: whoever opened it sooner
  // would read all that follows. A new file's mode is the umask's.
  std::string temporary;
  const int fd = CreateTemporary(target.path, target.exists ? 0600 : 0666, temporary);
  if (fd < 0) return Failure(errno);
  int error = Fill(fd, target, content, durability);
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temporary.c_str(), target.path.c_str()) != 0) error = errno;
  if (error != 0) {
    unlink(temporary.c_str());
    return Failure(error);
  }
  if (durability == Durability::kSynced) SyncDirectory(target.path);
  return {};
}
