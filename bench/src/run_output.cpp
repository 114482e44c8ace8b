/*
 * Reads back the first line of a run's output files, where one that cannot be opened counts as
 * empty.
 */
#include "run_output.h"

#include <fstream>

std::string FirstLine(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string FailureLine(const ChildFiles& files) {
  const std::string error = FirstLine(files.stderrFile);
  return error.empty() ? FirstLine(files.stdoutFile) : error;
}
