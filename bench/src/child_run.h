#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Where a measured command runs and where its output goes. Output goes to
// files, as a real user's redirect would, so writing it is part of the cost.
struct ChildFiles {
  std::filesystem::path workDir;
  std::filesystem::path stdoutFile;
  std::filesystem::path stderrFile;
};

struct ChildRun {
  double seconds = 0;
  long peakKib = 0;  // the child's own ru_maxrss
  int exitCode = 0;
  int signal = 0;
  bool timedOut = false;

  bool Succeeded() const { return !timedOut && signal == 0 && exitCode == 0; }
  std::string Outcome() const;  // "ok", "timeout", "exit 3" or "signal 11"
};

// Runs `command` (looked up in PATH) and waits at most `timeoutSeconds`
// before killing it.
ChildRun RunChild(const std::vector<std::string>& command, const ChildFiles& files,
                  double timeoutSeconds);
