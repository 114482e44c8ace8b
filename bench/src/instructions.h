#pragma once

// Instructions that a run executes, counted by callgrind: unlike wall time,
// they do not move with the load of the machine.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "child_run.h"

struct InstructionCount {
  std::string tool;
  std::optional<std::uint64_t> count;  // none when the run failed
  std::string failure;                 // why, then
};

// What the tools cost on one file.
struct InstructionCounts {
  std::filesystem::path file;
  std::uintmax_t bytes = 0;
  std::vector<InstructionCount> counts;  // the reference first
};

// Runs `command` under `valgrind --tool=callgrind` in `files.workDir`.
InstructionCount CountInstructions(const std::string& tool,
                                   const std::vector<std::string>& command,
                                   const ChildFiles& files, double timeoutSeconds);
