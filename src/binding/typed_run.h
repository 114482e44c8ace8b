#pragma once

// The typed mode: one shape inferred from all the samples, and its binding
// made as a header and a source. GenerateTypedBinding is the generator in
// memory, which the command, the tests and the fuzzer call; RunTypedMode is
// the command, which writes what it makes into the output directory.

#include <functional>
#include <string>
#include <vector>

#include "binding/binding_model.h"
#include "emit/generated_file.h"

struct TypedOutcome {
  std::vector<GeneratedFile> files;  // the header, then the source; none after a failure
  std::string failure;               // the one line, such as "tessaform: a.xml:3: ...", or empty
};

// Makes the binding of the samples' shape, named after the first sample in
// name order unless the options name it.
// Every failure, an unexpected exception too, ends as the outcome's line.
TypedOutcome GenerateTypedBinding(const std::vector<TypedSample>& samples,
                                  const BindingOptions& options);

// The typed mode's catch-all. Runs `step`, which returns "" or the line of a
// failure it found, and returns that line, or the one for the exception that
// ended the step: a SampleFailure tells where, any other is unexpected.
std::string FailureOf(const std::function<std::string()>& step);

struct TypedCommand {
  std::vector<std::string> samples;
  std::string outputDir = ".";
  BindingOptions binding;
};

// Prints one line on standard output when it fails, and writes nothing
// then unless a file could not be written. Returns the exit status.
int RunTypedMode(const TypedCommand& command);
