#pragma once

// The command line of the executable. Options come first, each in the
// "--name" form, and "--" ends them; the first argument after them is the
// sample, and any further arguments are ignored.

#include <string>

#include "binding/typed_run.h"

enum class Action {
  kGenerate,        // tessaform SAMPLE
  kGenerateTyped,   // tessaform --typed SAMPLE...
  kPrintClassName,  // tessaform --class-name SAMPLE
  kPrintHelp,
  kPrintVersion,
  kRefuse,  // the arguments make no command
};

struct CommandLine {
  Action action = Action::kGenerate;
  const char* sample = nullptr;  // null when no argument names one
  TypedCommand typed;            // with Action::kGenerateTyped
  std::string refusal;           // with Action::kRefuse, the line that says why
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// Carries out the command, printing on standard output, and returns the
// exit status: 0 after success, 1 after a failure.
int RunCommandLine(const CommandLine& command);
