/*
 * Builds one generated program with CMake as a series of child processes, each with log files of
 * its own. Prepare() comes first, since it clears the directory that the sources are then written
 * into; Compile() configures and builds what lies there through Run(), which turns a failed step
 * into an exception. The directories come from the ProgramBuild itself, so steps share nothing but
 * the disk.
 */
#include "program_build.h"

#include <algorithm>
#include <stdexcept>
#include <thread>

#include "child_run.h"
#include "run_output.h"

namespace fs = std::filesystem;

namespace {

// The machine is shared, so a build takes no more than this many jobs.
constexpr unsigned kMostBuildJobs = 4;

// hardware_concurrency() may return 0 when the count is unknown; the clamp makes that 1, and 16
// becomes 4.
std::string BuildJobs() {
  return std::to_string(std::clamp(std::thread::hardware_concurrency(), 1u, kMostBuildJobs));
}

// tessaform lives in <build>/src; the runtime it generates for is in the same tree.
fs::path BuildTreeOf(const fs::path& tessaform) {
  // Two steps up, by text alone: build-bench/src/tessaform gives build-bench.
  const fs::path build = tessaform.parent_path().parent_path();
  const fs::path runtime = build / "runtime" / "libtessaform_runtime.a";
  if (!fs::exists(runtime))
    throw std::runtime_error("no " + runtime.string() + ": build the target tessaform_runtime in " +
                             build.string());
  return build;
}

}  // namespace

void ProgramBuild::Prepare() const {
  // Logs stay, and a step that runs again writes to the same names.
  fs::remove_all(Generated());
  fs::create_directories(Generated());
  fs::create_directories(Logs());
}

void ProgramBuild::Run(const std::string& step, const std::vector<std::string>& command,
                       const fs::path& workDir) const {
  // The step's name becomes the file name, so two steps of one program need different names.
  const ChildFiles files{workDir, Logs() / (step + ".out"), Logs() / (step + ".err")};
  const ChildRun run = RunChild(command, files, 600);
  if (run.Succeeded()) return;
  throw std::runtime_error("building " + what + ": " + step + " failed (" + run.Outcome() +
                           "): " + FailureLine(files) + "; see " + files.stderrFile.string());
}

fs::path ProgramBuild::Compile(const std::string& program, const fs::path& tessaform,
                               const std::vector<std::string>& definitions) const {
  // Checked before configuring, so a missing runtime is reported by name.
  const fs::path build = BuildTreeOf(tessaform);
  // The commands run in `dir`, so the source path is made absolute while it still resolves against
  // the repository root.
  std::vector<std::string> configure{
      "cmake", "-S", fs::absolute("bench/parser").string(), "-B", (dir / "build").string(),
      "-DTESSAFORM_BUILD=" + build.string(), "-DGENERATED_DIR=" + Generated().string(),
      "-DPROGRAM=" + program};
  configure.insert(configure.end(), definitions.begin(), definitions.end());
  Run("configure", configure, dir);
  Run("build", {"cmake", "--build", (dir / "build").string(), "--parallel", BuildJobs()}, dir);
  return dir / "build" / program;
}

fs::path OnlyFileWithExtension(const fs::path& dir, const std::string& extension) {
  std::vector<fs::path> found;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    if (entry.path().extension() == extension) found.push_back(entry.path());
  // None is an error as much as several.
  if (found.size() != 1)
    throw std::runtime_error("tessaform wrote " + std::to_string(found.size()) + " " + extension +
                             " files into " + dir.string() + ", not one");
  return found.front();
}
