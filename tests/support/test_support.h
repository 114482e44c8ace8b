#pragma once

// Helpers shared by the tests: temporary directories and files, and runs of
// the built executable.

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // Writes `content` to the file `name` inside the directory; returns its path.
  std::string Write(const std::string& name, const std::string& content) const;

 private:
  std::string path_;
};

std::string ReadFile(const std::string& path);

struct RunResult {
  std::string out;
  std::string err;
  int status = -1;  // the exit status, or -1 when the process did not exit normally
  bool timedOut = false;
  double seconds = 0;     // wall time
  long peakMemoryKb = 0;  // peak resident memory
};

// Runs `program` with `args` in the directory `workDir`, standard input
// closed. `inChild`, when given, runs in the child just before the program
// starts, to set limits or drop privileges. A run longer than 60 seconds is
// killed and marked as timed out.
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::string& workDir, const std::function<void()>& inChild = {});

// A document of nine levels of entities, each of ten references to the one
// below: expanded, its one text would take three gigabytes.
std::string EntityBomb();

// One entity of 100 KB, declared in the DOCTYPE of `root`, then `before`,
// `references` references to it in one text, and `after`: past a thousand,
// its text would be 100 MB.
std::string EntityFlood(const std::string& root, const std::string& before, int references,
                        const std::string& after);

// The UTF-8 encoding of the code point `cp`.
std::string Utf8(std::uint32_t cp);

// The path of the executable `name` on PATH, or "" when there is none.
std::string FindOnPath(const std::string& name);

// Lists the names in a directory, sorted.
std::vector<std::string> ListDir(const std::string& path);

// Notes every open of the watched files from its construction on, by any
// process, so that a test can prove a file was never read.
class OpenWatch {
 public:
  explicit OpenWatch(const std::vector<std::string>& paths);
  ~OpenWatch();
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;

  // The watched files opened so far, each named once.
  std::vector<std::string> Opened();

 private:
  int fd_;
  std::map<int, std::string> pathOfWatch_;
  std::set<std::string> opened_;
};
