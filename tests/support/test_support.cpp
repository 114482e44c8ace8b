#include "support/test_support.h"

#include <iconv.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "child_run.h"

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "tessaform-test-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` holds the real path afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // A test may have taken away its own rights to the directory, which would stop the removal.
  // Errors go to `ignored` because a destructor must not throw.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

std::string TempDir::Write(const std::string& name, const std::string& content) const {
  const std::string file = path_ + "/" + name;
  // The unnamed stream closes at the end of this statement, so the content is written out before
  // the path is returned.
  std::ofstream(file, std::ios::binary) << content;
  return file;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  // A file that is empty or cannot be opened adds nothing here, so both give an empty string.
  content << in.rdbuf();
  return content.str();
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workDir, const std::function<void()>& inChild) {
  TempDir capture;
  const ChildFiles files{workDir, capture.path() + "/out", capture.path() + "/err"};
  std::vector<std::string> command{program};
  command.insert(command.end(), args.begin(), args.end());
  const ChildRun run = RunChild(command, files, 60, inChild);
  RunResult result;
  result.out = ReadFile(files.stdoutFile.string());
  result.err = ReadFile(files.stderrFile.string());
  // A timeout or a signal takes precedence over the exit code.
  result.status = run.timedOut || run.signal != 0 ? -1 : run.exitCode;
  result.timedOut = run.timedOut;
  result.seconds = run.seconds;
  result.peakMemoryKb = run.peakKib;
  return result;
}

std::string EntityBomb() {
  std::string xml = "<!DOCTYPE lolz [<!ENTITY lol0 \"lol\">";
  for (int i = 1; i <= 9; ++i) {
    xml += "<!ENTITY lol" + std::to_string(i) + " \"";
    // Each level is ten times the one below: lol0 has 3 characters, lol1 30, lol2 300.
    for (int j = 0; j < 10; ++j) xml += "&lol" + std::to_string(i - 1) + ";";
    xml += "\">";
  }
  return xml + "]><lolz>&lol9;</lolz>";
}

std::string EntityFlood(const std::string& root, const std::string& before, int references,
                        const std::string& after) {
  std::string xml = "<!DOCTYPE " + root + " [<!ENTITY e '" + std::string(100000, 'x') + "'>]>\n";
  xml += before;
  for (int i = 0; i < references; ++i) xml += "&e;";
  return xml + after;
}

// Encoded by the C library's iconv rather than by the code under test.
std::string Utf8(std::uint32_t cp) {
  static const iconv_t fromUcs4 = iconv_open("UTF-8", "UCS-4LE");
  char in[4];
  // Lowest byte first, to match UCS-4LE: U+20AC becomes AC 20 00 00. Its UTF-8 form takes 3 of the
  // 8 output bytes, leaving outLeft at 5.
  for (int i = 0; i < 4; ++i) in[i] = static_cast<char>(cp >> (8 * i) & 0xFF);
  char out[8];
  char* inNext = in;
  char* outNext = out;
  std::size_t inLeft = sizeof in;
  std::size_t outLeft = sizeof out;
  if (fromUcs4 == reinterpret_cast<iconv_t>(-1) ||
      iconv(fromUcs4, &inNext, &inLeft, &outNext, &outLeft) == static_cast<std::size_t>(-1))
    throw std::runtime_error("iconv cannot encode U+" + std::to_string(cp));
  return std::string(out, sizeof out - outLeft);
}

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty entry in PATH means the current directory.
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(path))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

OpenWatch::OpenWatch(const std::vector<std::string>& paths)
    : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ < 0) throw std::runtime_error("inotify_init1 failed");
  for (const std::string& path : paths) {
    const int watch = inotify_add_watch(fd_, path.c_str(), IN_OPEN);
    if (watch < 0) throw std::runtime_error("cannot watch " + path);
    pathOfWatch_[watch] = path;
  }
}

OpenWatch::~OpenWatch() { close(fd_); }

std::vector<std::string> OpenWatch::Opened() {
  alignas(inotify_event) char buffer[4096];
  ssize_t length;
  // The descriptor is non-blocking, so read fails once no events are queued, and that ends the
  // loop.
  while ((length = read(fd_, buffer, sizeof buffer)) > 0) {
    for (ssize_t at = 0; at < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->mask & IN_OPEN) opened_.insert(pathOfWatch_[event->wd]);
      // Events vary in size: `len` counts the name bytes that follow the fixed part.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  // The set outlives the call, so a later call also returns the files found earlier, in sorted
  // order.
  return {opened_.begin(), opened_.end()};
}
