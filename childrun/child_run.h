#pragma once

// Runs a program as a child under a time limit and measures it, for the
// tests and the bench alike.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Where a child runs and where its output goes. Output goes to files, as a
// real user's redirect would: writing it is part of the cost, and neither
// stream can block the other.
struct ChildFiles {
  std::filesystem::path workDir;
  std::filesystem::path stdoutFile;
  std::filesystem::path stderrFile;
};

struct ChildRun {
  double seconds = 0;  // wall time from fork to wait4()
  long peakKib = 0;    // the child's own ru_maxrss
  int exitCode = 0;
  int signal = 0;  // 0 also when the deadline's kill ended it
  bool timedOut = false;

  bool Succeeded() const { return !timedOut && signal == 0 && exitCode == 0; }
  std::string Outcome() const;  // "ok", "timeout", "exit 3" or "signal 11"
};

// Runs `command` (looked up in PATH unless it names a path) in
// `files.workDir`, standard input from /dev/null, and kills it once
// `timeoutSeconds` have passed. `inChild`, when given, runs in the child
// just before the program starts, to set limits or drop privileges. A child
// that cannot redirect its streams exits with 126, one whose program cannot
// start with 127.
//
// The wait sleeps until SIGCHLD, blocked meanwhile in the calling thread:
// another thread that does not block it may take the signal, and then the
// end is seen only at the deadline.
ChildRun RunChild(const std::vector<std::string>& command, const ChildFiles& files,
                  double timeoutSeconds, const std::function<void()>& inChild = {});
