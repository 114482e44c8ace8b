/*
 * Turns the arguments into a CommandLine and, as a separate step, carries it out. Parsing looks
 * each option up in kOptions, where a row either chooses the action or stores a setting in the
 * typed command. It prints nothing: a mistake becomes Action::kRefuse with its reason.
 * RunCommandLine then prints that reason or starts the chosen run, and returns the exit status.
 * The help text is built from the same table, so a new row is listed without further work.
 */
#include "driver/command_line.h"

#include <cstddef>
#include <string>
#include <string_view>

#include "driver/output.h"
#include "driver/run.h"
#include "model/parser_name.h"

namespace {

// A setting of the typed mode, from the option's value.
using Setting = void (*)(TypedCommand& typed, const char* value);

struct Option {
  std::string_view name;
  Action action;    // what the option asks for, unless it is a setting
  Setting setting;  // null for an option that is an action
  bool takesValue;  // the next argument is the setting's value
  // Checked only for the action that wins: --class-name alone is refused, but --class-name --help
  // is not.
  bool needsSample;
  std::string_view help;
};

// A new option or mode is one more row here, and its action in RunCommandLine.
constexpr Option kOptions[] = {
    {"--class-name", Action::kPrintClassName, nullptr, false, true,
     "print the class that SAMPLE gives, without reading it"},
    {"--typed", Action::kGenerateTyped, nullptr, false, true,
     "write typed structs, with a reader and a writer, for the shape of all SAMPLEs"},
    {"--namespace", Action::kGenerateTyped,
     [](TypedCommand& typed, const char* value) { typed.binding.cppNamespace = value; }, true,
     false, "NS: the C++ namespace of --typed (default: the first SAMPLE's stem)"},
    {"--output-dir", Action::kGenerateTyped,
     [](TypedCommand& typed, const char* value) { typed.outputDir = value; }, true, false,
     "DIR: where --typed writes (default: the current directory)"},
    {"--list", Action::kGenerateTyped,
     [](TypedCommand& typed, const char* value) { typed.binding.lists.push_back(value); }, true,
     false, "PATH: with --typed, the element at /a/b/c is a vector; may repeat"},
    {"--strings", Action::kGenerateTyped,
     [](TypedCommand& typed, const char*) { typed.binding.stringsOnly = true; }, false, false,
     "with --typed, every value is a std::string"},
    {"--help", Action::kPrintHelp, nullptr, false, false, "print this text"},
    {"--version", Action::kPrintVersion, nullptr, false, false, "print the version"},
};

constexpr std::string_view kUsage =
    "Usage: tessaform [--] SAMPLE\n"
    "       tessaform --typed [--namespace NS] [--output-dir DIR] [--list PATH]... [--strings]\n"
    "                 [--] SAMPLE...\n"
    "       tessaform --class-name [--] SAMPLE\n"
    "       tessaform --help | --version\n"
    "Prints every leaf of the XML file SAMPLE, its slash path and then its text,\n"
    "and writes into the current directory a C++ parser class for XML files of\n"
    "its shape (ConfigParser.h and ConfigParser.cpp for config.xml).\n"
    "With --typed, writes a typed binding of the samples' shape instead\n"
    "(OrdersBinding.h and OrdersBinding.cpp for orders.xml).\n"
    "\n"
    "Options come before SAMPLE; -- ends them. Arguments after SAMPLE are ignored,\n"
    "but with --typed each is one more sample.";

constexpr std::size_t kHelpColumn = 16;

// A bare -- counts as well, and the parser tests for it first. An argument with a single dash,
// such as -x, is taken as a sample.
bool IsOption(std::string_view argument) { return argument.substr(0, 2) == "--"; }

const Option* FindOption(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// Starts from a new CommandLine, so settings stored before the mistake are dropped.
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
    // --typed has 7 characters and gets 9 spaces, which puts its help in the common column. A name
    // of 16 or more still gets one space, and the test keeps the unsigned subtraction from
    // wrapping.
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

// What is wrong with the typed mode's settings, or nothing.
std::string TypedRefusal(const TypedCommand& typed) {
  const std::string& ns = typed.binding.cppNamespace;
  if (!ns.empty() && !IsNamespaceName(ns))
    return "--namespace " + ns + " is no C++ namespace name of the binding's own";
  for (const std::string& path : typed.binding.lists) {
    // The size is tested first because front and back are undefined on an empty string. The
    // shortest path accepted is /a, while / and a/b and /a/ are refused.
    if (path.size() < 2 || path.front() != '/' || path.back() == '/')
      return "--list " + path + " is no element path such as /orders/order";
  }
  return "";
}

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine command;
  const Option* chosen = nullptr;  // the last option that is an action
  int next = 1;
  for (; next < argc && IsOption(argv[next]); ++next) {
    // The break skips the loop's own increment, so the index has to move past the -- here.
    if (std::string_view(argv[next]) == "--") {
      ++next;
      break;
    }
    const Option* option = FindOption(argv[next]);
    if (!option) return Refusal(std::string("unknown option ") + argv[next]);
    if (!option->setting) {
      // A later action replaces an earlier one, so --typed --help prints the help.
      chosen = option;
      command.action = option->action;
      continue;
    }
    const char* value = nullptr;
    if (option->takesValue) {
      // The next argument is taken whatever it looks like, so a value may itself begin with two
      // dashes. The loop's increment then steps past it.
      if (++next == argc) return Refusal(std::string(option->name) + " needs a value");
      value = argv[next];
    }
    option->setting(command.typed, value);
    command.typedSettings = true;
  }
  if (next < argc) command.sample = argv[next];
  if (chosen && chosen->needsSample && !command.sample) {
    return Refusal(std::string(chosen->name) + " needs a sample");
  }
  // Tested after the loop, so that a setting may stand before or after --typed.
  if (command.typedSettings && command.action != Action::kGenerateTyped)
    return Refusal("the options of the typed mode need --typed");
  if (command.action == Action::kGenerateTyped) {
    // At least one sample is present, as --typed needs one and was checked above; RunTypedMode
    // relies on this when it takes the first.
    command.typed.samples.assign(argv + next, argv + argc);
    const std::string refusal = TypedRefusal(command.typed);
    if (!refusal.empty()) return Refusal(refusal);
  }
  return command;
}

int RunCommandLine(const CommandLine& command) {
  switch (command.action) {
    case Action::kGenerate:
      return RunGenerator(command.sample);
    case Action::kGenerateTyped:
      return RunTypedMode(command.typed);
    case Action::kPrintClassName:
      return PrintLine(ClassName(ParserName(command.sample)));
    // The sample cannot be null here, because the row for --class-name has needsSample set.
    case Action::kPrintHelp:
      return PrintHelp();
    case Action::kPrintVersion:
      return PrintLine("tessaform " TESSAFORM_VERSION);
    case Action::kRefuse:
      break;
  }
  // Reached only by a refusal, which gives status 1 even when its line is printed successfully.
  PrintLine(command.refusal);
  return 1;
}
