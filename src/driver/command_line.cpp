#include "driver/command_line.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "driver/output.h"
#include "driver/run.h"
#include "model/parser_name.h"

namespace {

struct Option {
  std::string_view name;
  Action action;
  bool needsSample;
  std::string_view help;
};

// A new option or mode is one more row here, and its action in RunCommandLine.
constexpr Option kOptions[] = {
    {"--class-name", Action::kPrintClassName, true,
     "print the class that SAMPLE gives, without reading it"},
    {"--help", Action::kPrintHelp, false, "print this text"},
    {"--version", Action::kPrintVersion, false, "print the version"},
};

constexpr std::string_view kUsage =
    "Usage: tessaform [--] SAMPLE\n"
    "       tessaform --class-name [--] SAMPLE\n"
    "       tessaform --help | --version\n"
    "Prints every leaf of the XML file SAMPLE, its slash path and then its text,\n"
    "and writes into the current directory a C++ parser class for XML files of\n"
    "its shape (ConfigParser.h and ConfigParser.cpp for config.xml).\n"
    "\n"
    "Options come before SAMPLE; -- ends them. Arguments after SAMPLE are ignored.";

constexpr std::size_t kHelpColumn = 16;

bool IsOption(std::string_view argument) { return argument.substr(0, 2) == "--"; }

const Option* FindOption(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

CommandLine Refusal(std::string_view reason) {
  CommandLine command;
  command.action = Action::kRefuse;
  command.refusal = "tessaform: " + std::string(reason) + " (tessaform --help lists the options)";
  return command;
}

int PrintHelp() {
  StandardOutput out;
  out.WriteLine(kUsage);
  for (const Option& option : kOptions) {
    const std::size_t gap = option.name.size() < kHelpColumn ? kHelpColumn - option.name.size() : 1;
    out.WriteLine("  " + std::string(option.name) + std::string(gap, ' ') +
                  std::string(option.help));
  }
  return out.Flush() ? 0 : 1;
}

int PrintLine(std::string_view line) {
  StandardOutput out;
  out.WriteLine(line);
  return out.Flush() ? 0 : 1;
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine command;
  const Option* chosen = nullptr;
  int next = 1;
  for (; next < argc && IsOption(argv[next]); ++next) {
    if (std::string_view(argv[next]) == "--") {
      ++next;
      break;
    }
    chosen = FindOption(argv[next]);
    if (!chosen) return Refusal(std::string("unknown option ") + argv[next]);
    command.action = chosen->action;
  }
  if (next < argc) command.sample = argv[next];
  if (chosen && chosen->needsSample && !command.sample) {
    return Refusal(std::string(chosen->name) + " needs a sample");
  }
  return command;
}

int RunCommandLine(const CommandLine& command) {
  switch (command.action) {
    case Action::kGenerate:
      return RunGenerator(command.sample);
    case Action::kPrintClassName:
      return PrintLine(ClassName(ParserName(command.sample)));
    case Action::kPrintHelp:
      return PrintHelp();
    case Action::kPrintVersion:
      return PrintLine("tessaform " TESSAFORM_VERSION);
    case Action::kRefuse:
      break;
  }
  PrintLine(command.refusal);
  return 1;
}
