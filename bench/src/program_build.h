#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Where one program that tessaform generates is built for the benchmark:
// the generated source and its driver in `dir`/generated, the build in
// `dir`/build, the output of every step in `dir`/logs.
struct ProgramBuild {
  std::string what;  // "the parser": errors name it
  std::filesystem::path dir;

  std::filesystem::path Generated() const { return dir / "generated"; }
  std::filesystem::path Logs() const { return dir / "logs"; }

  // Empties `generated`, so that nothing of a previous run is compiled.
  void Prepare() const;
  // Runs one step in `workDir`; throws, naming its log, when it fails.
  void Run(const std::string& step, const std::vector<std::string>& command,
           const std::filesystem::path& workDir) const;
  // Compiles everything in `generated` with bench/parser into `program`,
  // against the runtime of tessaform's build tree, and returns its path.
  // `definitions` go to bench/parser's configure step as they are.
  std::filesystem::path Compile(const std::string& program, const std::filesystem::path& tessaform,
                                const std::vector<std::string>& definitions = {}) const;
};

// The only file of that extension in `dir`; throws unless there is one.
std::filesystem::path OnlyFileWithExtension(const std::filesystem::path& dir,
                                            const std::string& extension);
