#pragma once

// The typed mode: one shape inferred from all the samples, and its binding
// written as a header and a source into the output directory.

#include <string>
#include <vector>

#include "binding/binding_model.h"

struct TypedCommand {
  std::vector<std::string> samples;
  std::string outputDir = ".";
  BindingOptions binding;
};

// Prints one line on standard output when it fails, and writes nothing
// then unless a file could not be written. Returns the exit status.
int RunTypedMode(const TypedCommand& command);
