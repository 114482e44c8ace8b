/*
 * Parses the arguments into a CommandLine and carries it out. The table kOptions drives both the
 * parser and the help text: a row is either an action or a function that stores a value in the
 * typed settings. ParseCommandLine collects the options first and judges how they combine after
 * its loop, then RunCommandLine switches on the resulting action. A refusal is a command too, one
 * that prints its line and gives status 1.
 */
#include "driver/command_line.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "driver/output.h"
#include "driver/run.h"
#include "driver/typed_settings.h"
#include "model/parser_name.h"

namespace {

// A setting of the typed mode: takes the option's value, or returns why it
// refuses it.
using Setting = std::string (*)(TypedCommand& typed, const std::string& value);

// The parser tells the two kinds of row apart by `setting` alone; where it is set, `action` and
// `needsSample` are not read.
struct Option {
  std::string_view name;
  Action action;    // what the option asks for, unless it is a setting
  Setting setting;  // null for an option that is an action
  bool takesValue;  // the next argument is the setting's value
  bool needsSample;
  std::string_view help;
};

// A new option or mode is one more row here, and its action in RunCommandLine.
constexpr Option kOptions[] = {
    {"--class-name", Action::kPrintClassName, nullptr, false, true,
     "print the class that SAMPLE gives, without reading it"},
    {"--typed", Action::kGenerateTyped, nullptr, false, true,
     "write typed structs, with a reader and a writer, for the shape of all SAMPLEs"},
    {"--name", Action::kGenerateTyped,
     [](TypedCommand& typed, const std::string& value) {
       // A lambda without captures converts to the plain function pointer that Setting is, which
       // lets the table be constexpr.
       return SetBaseName(typed.binding, value);
     },
     true, false,
     "NAME: the base name of --typed, which names the files and the default namespace\n"
     "                  (default: the stem of the first SAMPLE in name order)"},
    {"--namespace", Action::kGenerateTyped,
     [](TypedCommand& typed, const std::string& value) {
       return SetNamespace(typed.binding, value);
     },
     true, false, "NS: the C++ namespace of --typed (default: the base name)"},
    {"--output-dir", Action::kGenerateTyped,
     [](TypedCommand& typed, const std::string& value) {
       typed.outputDir = value;
       // The empty string means accepted. Any directory passes here; one that cannot be written to
       // shows up when the files are written.
       return std::string();
     },
     true, false, "DIR: where --typed writes (default: the current directory)"},
    {"--list", Action::kGenerateTyped,
     [](TypedCommand& typed, const std::string& value) { return AddList(typed.binding, value); },
     true, false, "PATH: with --typed, the element at PATH is a vector; may repeat"},
    {"--optional", Action::kGenerateTyped,
     [](TypedCommand& typed, const std::string& value) {
       return AddOptional(typed.binding, value);
     },
     true, false,
     "PATH: with --typed, the element or attribute at PATH may be missing; may repeat"},
    {"--required", Action::kGenerateTyped,
     [](TypedCommand& typed, const std::string& value) {
       return AddRequired(typed.binding, value);
     },
     true, false, "PATH: with --typed, the element or attribute at PATH must be there; may repeat"},
    {"--type", Action::kGenerateTyped,
     [](TypedCommand& typed, const std::string& value) { return AddType(typed.binding, value); },
     true, false,
     "PATH=TYPE: with --typed, the value at PATH is a string, integer, decimal or\n"
     "                  boolean, whatever the samples hold; may repeat"},
    {"--strings", Action::kGenerateTyped,
     [](TypedCommand& typed, const std::string&) {
       typed.binding.stringsOnly = true;
       return std::string();
     },
     false, false, "with --typed, every value is a std::string"},
    {"--help", Action::kPrintHelp, nullptr, false, false, "print this text"},
    {"--version", Action::kPrintVersion, nullptr, false, false, "print the version"},
};

// Ends without a line break, because WriteLine adds one.
constexpr std::string_view kUsage =
    "Usage: tessaform [--] SAMPLE\n"
    "       tessaform --typed [--name NAME] [--namespace NS] [--output-dir DIR]\n"
    "                 [--list PATH]... [--optional PATH]... [--required PATH]...\n"
    "                 [--type PATH=TYPE]... [--strings] [--] SAMPLE...\n"
    "       tessaform --class-name [--] SAMPLE\n"
    "       tessaform --help | --version\n"
    "Prints every leaf of the XML file SAMPLE, its slash path and then its text,\n"
    "and writes into the current directory a C++ parser class for XML files of\n"
    "its shape (ConfigParser.h and ConfigParser.cpp for config.xml).\n"
    "With --typed, writes a typed binding of the samples' shape instead\n"
    "(OrdersBinding.h and OrdersBinding.cpp for orders.xml). A PATH names an\n"
    "element by local names from the document element down, /orders/order/amount,\n"
    "or an attribute as its last step, /orders/order/@id.\n"
    "\n"
    "Options come before SAMPLE; -- ends them. Arguments after SAMPLE are ignored,\n"
    "but with --typed each is one more sample.";

// Width of the name column, after an indent of two. The continuation lines inside the help strings
// are indented to match, so they change together with it.
constexpr std::size_t kHelpColumn = 16;

// A lone "-" or "-x" is no option and so counts as the sample. "--" passes this test and is
// handled in the parser's loop.
bool IsOption(std::string_view argument) { return argument.substr(0, 2) == "--"; }

// Matches whole names only, so "--name=x" is unknown. The pointer leads into the constant table
// and stays valid for the whole run.
const Option* FindOption(std::string_view name) {
  for (const Option& option : kOptions) {
    if (option.name == name) return &option;
  }
  return nullptr;
}

// The refusal is one line, whatever line breaks the arguments that it
// quotes hold.
CommandLine Refusal(std::string reason) {
  std::replace_if(
      reason.begin(), reason.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  CommandLine command;
  command.action = Action::kRefuse;
  command.refusal = "tessaform: " + reason + " (tessaform --help lists the options)";
  return command;
}

int PrintHelp() {
  StandardOutput out;
  out.WriteLine(kUsage);
  for (const Option& option : kOptions) {
    // "--name" has 6 characters and gets 10 spaces. A name of 16 or more gets one, since the
    // unsigned subtraction would otherwise give 0 or wrap around to a huge count.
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
  const Option* chosen = nullptr;        // the last option that is an action
  const Option* firstSetting = nullptr;  // of the typed mode
  std::string settingRefusal;            // the first value refused
  int next = 1;
  for (; next < argc && IsOption(argv[next]); ++next) {
    // Steps past the "--" itself, so that a sample whose name begins with two dashes can follow:
    // "-- --odd.xml" gives the sample "--odd.xml".
    if (std::string_view(argv[next]) == "--") {
      ++next;
      break;
    }
    const Option* option = FindOption(argv[next]);
    if (!option) return Refusal(std::string("unknown option ") + argv[next]);
    if (!option->setting) {
      // The last action wins: "--typed --help" prints the help, while "--help --typed" asks for a
      // binding.
      chosen = option;
      command.action = option->action;
      continue;
    }
    std::string value;
    if (option->takesValue) {
      // The next argument is the value whatever it looks like, so after "--name" even "--strings"
      // is taken as the name. The loop's own increment then moves past it.
      if (++next == argc) return Refusal(std::string(option->name) + " needs a value");
      value = argv[next];
    }
    const std::string refusal = option->setting(command.typed, value);
    // Held back rather than returned, so that a missing sample or a missing --typed is reported
    // before a bad value. Only the first refusal is kept.
    if (settingRefusal.empty()) settingRefusal = refusal;
    if (!firstSetting) firstSetting = option;
  }
  if (next < argc) command.sample = argv[next];
  // With no action option `chosen` is null, and a missing sample is not refused here: the plain
  // run gets a null sample.
  if (chosen && chosen->needsSample && !command.sample) {
    return Refusal(std::string(chosen->name) + " needs a sample");
  }
  // Also catches settings given with no action at all: "--strings a.xml" still has the default
  // kGenerate here.
  if (firstSetting && command.action != Action::kGenerateTyped)
    return Refusal(std::string(firstSetting->name) +
                   " is an option of the typed mode, which needs --typed");
  if (command.action == Action::kGenerateTyped) {
    // At least one sample is left, since --typed without one was refused above. Everything from
    // here on counts, so in "--typed a.xml --strings" the last argument is a second sample.
    command.typed.samples.assign(argv + next, argv + argc);
    if (!settingRefusal.empty()) return Refusal(settingRefusal);
    // Asked only once all settings are in, so that it sees them together in whatever order they
    // were given.
    const std::string conflict = ConflictOf(command.typed.binding);
    if (!conflict.empty()) return Refusal(conflict);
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
      // The sample is not null here, because the parser refuses --class-name without one.
      return PrintLine(ClassName(ParserName(command.sample)));
    case Action::kPrintHelp:
      return PrintHelp();
    case Action::kPrintVersion:
      // The macro has to be a string literal, as the two are joined at compile time.
      return PrintLine("tessaform " TESSAFORM_VERSION);
    case Action::kRefuse:
      break;
  }
  // The result is ignored because the status is 1 whether or not the line could be written.
  PrintLine(command.refusal);
  return 1;
}
