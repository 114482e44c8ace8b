#pragma once

// What a run printed, as far as the report and the errors quote it.

#include <filesystem>
#include <string>

#include "child_run.h"

// The first line of `file` without its line end, "" when it is empty or missing.
std::string FirstLine(const std::filesystem::path& file);

// The first line a failed run printed on standard error, or on standard
// output when standard error is empty.
std::string FailureLine(const ChildFiles& files);
