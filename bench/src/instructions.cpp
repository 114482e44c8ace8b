#include "instructions.h"

#include <fstream>

#include "run_output.h"

namespace fs = std::filesystem;

namespace {

// callgrind writes its total as "summary: N" near the top of its file.
std::optional<std::uint64_t> SummaryOf(const fs::path& file) {
  std::ifstream in(file);
  const std::string kKey = "summary: ";
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, kKey.size(), kKey) == 0) return std::stoull(line.substr(kKey.size()));
  return std::nullopt;
}

}  // namespace

InstructionCount CountInstructions(const std::string& tool,
                                   const std::vector<std::string>& command,
                                   const ChildFiles& files, double timeoutSeconds) {
  const fs::path out = files.workDir / "callgrind.out";
  fs::remove(out);
  // Quiet, so that standard error holds only what the program printed.
  std::vector<std::string> counted{"valgrind", "-q", "--tool=callgrind",
                                   "--callgrind-out-file=" + out.string()};
  counted.insert(counted.end(), command.begin(), command.end());
  const ChildRun run = RunChild(counted, files, timeoutSeconds);
  if (!run.Succeeded()) return {tool, std::nullopt, run.Outcome() + ": " + FailureLine(files)};
  const std::optional<std::uint64_t> count = SummaryOf(out);
  if (!count) return {tool, std::nullopt, "callgrind wrote no summary"};
  return {tool, count, ""};
}
