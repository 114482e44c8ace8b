// Measures tessaform against libxml2's own tools on generated samples and
// prints the figures and the targets they are read against. Runs from the
// repository root; bench/run.sh builds everything it needs first.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "child_run.h"
#include "instructions.h"
#include "parser_build.h"
#include "report.h"
#include "run_output.h"
#include "samples.h"
#include "typed_build.h"

namespace fs = std::filesystem;

namespace {

struct Options {
  int rounds = 5;
  double timeoutSeconds = 120;
  fs::path scratch = "build-bench/samples";
  fs::path tessaform = "build-bench/src/tessaform";
};

const char kUsage[] =
    "usage: tessaform-bench [--rounds N] [--timeout SECONDS] [--scratch DIR] [--tessaform PATH]\n";

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << message << "\n" << kUsage;
  std::exit(2);
}

double PositiveNumber(const std::string& flag, const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || *end != '\0' || !(value > 0)) Fail(flag + " wants a positive number");
  return value;
}

int PositiveCount(const std::string& flag, const std::string& text) {
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || *end != '\0' || value < 1 || value > 1000)
    Fail(flag + " wants a count from 1 to 1000");
  return static_cast<int>(value);
}

Options ParseOptions(int argc, char* argv[]) {
  Options options;
  for (int index = 1; index < argc; ++index) {
    const std::string flag = argv[index];
    if (flag == "--help") {
      std::cout << kUsage;
      std::exit(0);
    }
    if (index + 1 == argc) Fail(flag + " wants a value");
    const std::string value = argv[++index];
    if (flag == "--rounds")
      options.rounds = PositiveCount(flag, value);
    else if (flag == "--timeout")
      options.timeoutSeconds = PositiveNumber(flag, value);
    else if (flag == "--scratch")
      options.scratch = value;
    else if (flag == "--tessaform")
      options.tessaform = value;
    else
      Fail("unknown option " + flag);
  }
  // The tools run in a work directory of their own, so paths must not be relative.
  options.scratch = fs::absolute(options.scratch);
  options.tessaform = fs::absolute(options.tessaform);
  return options;
}

// What tessaform generated from sample 1, built for the benchmark, and the
// hand-written readers that the typed binding is compared with.
struct Programs {
  fs::path parser;
  TypedPrograms typed;
};

struct Tool {
  const char* name;
  std::vector<std::string> command;
  fs::path output = {};  // a file it writes, removed before each run; empty for none
  bool ownClock = false;  // prints the time of what it measures, which is taken for its wall time
};

// Every tool that takes the file it reads last, by name: the rounds and the
// instruction counts pick theirs from here.
std::vector<Tool> ReadingTools(const fs::path& tessaform, const Programs& programs) {
  using namespace tool_names;
  return {
      {kTessaform, {tessaform.string()}},
      {kXmllintNoblanks, {"xmllint", "--noblanks", "--noout"}},
      {kXmllintStream, {"xmllint", "--stream", "--noout"}},
      {kXmlstarlet, {"xmlstarlet", "el", "-u"}},
      {kXmllint, {"xmllint", "--noout"}},
      {kParser, {programs.parser.string()}},
      {kTypedRead, {programs.typed.typed.string(), "read"}},
      {kTypedStream, {programs.typed.typed.string(), "stream"}},
      {kPugixml, {programs.typed.pugixml.string(), "read"}},
      {kSax2, {programs.typed.sax2.string(), "read"}},
      {kSax2Floor, {programs.typed.sax2.string(), "floor", "read"}},
  };
}

// The tools of `catalogue` named in `names`, in that order, each reading `file`.
std::vector<Tool> ToolsReading(const fs::path& file, const std::vector<const char*>& names,
                               const std::vector<Tool>& catalogue) {
  std::vector<Tool> tools;
  for (const char* name : names) {
    const auto found =
        std::find_if(catalogue.begin(), catalogue.end(),
                     [name](const Tool& tool) { return std::string_view(tool.name) == name; });
    if (found == catalogue.end()) throw std::logic_error(std::string("no tool ") + name);
    tools.push_back(*found);
    tools.back().command.push_back(file.string());
  }
  return tools;
}

// The typed binding writes sample 1 after an untimed read; libxml2 writes its
// DOM as the reference of that.
void AddWriteTools(std::vector<Tool>& tools, const std::string& file, const fs::path& typed,
                   const fs::path& workDir) {
  using namespace tool_names;
  const fs::path xmllintOutput = workDir / "xmllint-output.xml";
  const fs::path typedOutput = workDir / "typed-output.xml";
  tools.push_back({kXmllintWrite,
                   {"xmllint", "--noblanks", file, "--output", xmllintOutput.string()},
                   xmllintOutput});
  tools.push_back({kTypedWrite, {typed.string(), "write", file, typedOutput.string()}, typedOutput,
                   true});
}

// The whole command must fit in what execve() takes, environment included,
// or the one run of the reference could not be one.
void CheckCommandFits(const std::vector<std::string>& command) {
  std::size_t bytes = 0;
  for (const std::string& argument : command) bytes += argument.size() + 1 + sizeof(char*);
  for (char** variable = environ; *variable; ++variable)
    bytes += std::strlen(*variable) + 1 + sizeof(char*);
  const long most = sysconf(_SC_ARG_MAX);
  if (most > 0 && bytes > static_cast<std::size_t>(most) / 2)
    throw std::runtime_error("the command line of " + command.front() + " over " +
                             std::to_string(command.size()) + " arguments takes " +
                             std::to_string(bytes) + " bytes, more than half of ARG_MAX (" +
                             std::to_string(most) + ")");
}

// Sample 5: one xmllint over every file, its paths on the command line, and
// each reader over the list of them, in one process.
std::vector<Tool> ManyFilesTools(const Sample& sample, const TypedPrograms& programs) {
  using namespace tool_names;
  Tool xmllint{kXmllintNoblanks, {"xmllint", "--noblanks", "--noout"}};
  for (std::string& path : SamplePaths(sample)) xmllint.command.push_back(std::move(path));
  CheckCommandFits(xmllint.command);
  const std::string list = sample.list.string();
  return {
      xmllint,
      {kTypedRead, {programs.typed.string(), "many", list}},
      {kPugixml, {programs.pugixml.string(), "many", list}},
      {kSax2, {programs.sax2.string(), "many", list}},
      {kSax2Floor, {programs.sax2.string(), "floor", "many", list}},
  };
}

std::vector<Tool> ToolsFor(const Sample& sample, const fs::path& tessaform,
                           const Programs& programs, const fs::path& workDir) {
  using namespace tool_names;
  if (!sample.files.empty()) return ManyFilesTools(sample, programs.typed);
  std::vector<const char*> names{kTessaform, kXmllintNoblanks, kXmllintStream, kXmlstarlet};
  if (sample.small) names.push_back(kXmllint);
  const bool isRecords = sample.file.filename() == sample_names::kRecords;
  if (isRecords)
    names.insert(names.end(), {kParser, kTypedRead, kTypedStream, kPugixml, kSax2, kSax2Floor});
  std::vector<Tool> tools = ToolsReading(sample.file, names, ReadingTools(tessaform, programs));
  if (isRecords) AddWriteTools(tools, sample.file.string(), programs.typed.typed, workDir);
  return tools;
}

std::uint64_t CountLines(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::uint64_t lines = 0;
  char buffer[1 << 16];
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
    lines += std::count(buffer, buffer + in.gcount(), '\n');
  return lines;
}

// Keeps what a run tells beyond its figures: tessaform's leaf count, and the
// first line of the first success and of the first failure.
void RecordRun(SampleRuns& sample, ToolRuns& tool, const ChildRun& run, const ChildFiles& files) {
  tool.runs.push_back(run);
  if (run.Succeeded() && tool.tool == tool_names::kTessaform && sample.leaves == 0)
    sample.leaves = CountLines(files.stdoutFile) / 2;
  if (run.Succeeded() && tool.output.empty()) tool.output = FirstLine(files.stdoutFile);
  if (!run.Succeeded() && !run.timedOut && tool.failureOutput.empty())
    tool.failureOutput = FailureLine(files);
}

// The driver of the typed binding prints "write seconds S" first.
double OwnSeconds(const fs::path& stdoutFile) {
  const std::string kKey = "write seconds ";
  const std::string line = FirstLine(stdoutFile);
  if (line.compare(0, kKey.size(), kKey) != 0)
    throw std::runtime_error("no \"" + kKey + "\" in " + stdoutFile.string() + ": " + line);
  return std::stod(line.substr(kKey.size()));
}

ChildRun RunTool(const Tool& tool, const Options& options, const ChildFiles& files) {
  if (!tool.output.empty()) fs::remove(tool.output);  // replacing a file would cost more
  ChildRun run = RunChild(tool.command, files, options.timeoutSeconds);
  if (tool.ownClock && run.Succeeded()) run.seconds = OwnSeconds(files.stdoutFile);
  return run;
}

bool HasTimedOut(const ToolRuns& tool) { return !tool.runs.empty() && tool.runs.back().timedOut; }

// One round of a sample: every tool once.
void MeasureRound(SampleRuns& measured, const std::vector<Tool>& tools, int round,
                  const Options& options, const ChildFiles& files) {
  // Tools take turns, and the first place rotates, so none always runs on a
  // cache the previous one warmed.
  for (std::size_t turn = 0; turn < tools.size(); ++turn) {
    const std::size_t index = (round + turn) % tools.size();
    ToolRuns& tool = measured.tools[index];
    if (HasTimedOut(tool)) continue;  // another timeout would only stretch the run
    RecordRun(measured, tool, RunTool(tools[index], options, files), files);
  }
}

// Each round measures every sample, so that a slow spell of the machine falls
// on the samples and tools of one round alike rather than on one sample.
std::vector<SampleRuns> MeasureSamples(const std::vector<Sample>& samples, const Options& options,
                                       const Programs& programs, const ChildFiles& files) {
  std::vector<std::vector<Tool>> tools;
  std::vector<SampleRuns> measured;
  for (const Sample& sample : samples) {
    tools.push_back(ToolsFor(sample, options.tessaform, programs, files.workDir));
    measured.push_back({sample, SampleBytes(sample), 0, {}});
    for (const Tool& tool : tools.back()) measured.back().tools.push_back({tool.name, {}, {}, {}});
  }
  for (int round = 0; round < options.rounds; ++round) {
    std::cerr << "== round " << round + 1 << " of " << options.rounds << "\n";
    for (std::size_t index = 0; index < samples.size(); ++index) {
      const int repeats = samples[index].small ? kSmallSampleRoundFactor : 1;
      for (int repeat = 0; repeat < repeats; ++repeat)
        MeasureRound(measured[index], tools[index], round * repeats + repeat, options, files);
    }
  }
  return measured;
}

// A file, or the files of sample 5, that callgrind counts tools on, the
// reference first.
struct CountedFile {
  fs::path file;
  std::uintmax_t bytes;
  std::vector<Tool> tools;
};

// On sample 1's cut, what reads it: the programs generated from it and the
// hand-written readers; the same readers on sample 5; tessaform on both sizes
// of sample 2.
std::vector<CountedFile> CountedFiles(const fs::path& cut, const Sample& smallFiles,
                                      const Options& options, const Programs& programs) {
  using namespace tool_names;
  const std::vector<Tool> catalogue = ReadingTools(options.tessaform, programs);
  const auto counted = [&catalogue](const fs::path& file, const std::vector<const char*>& names) {
    return CountedFile{file, fs::file_size(file), ToolsReading(file, names, catalogue)};
  };
  return {
      counted(cut,
              {kXmllintNoblanks, kParser, kTypedRead, kTypedStream, kPugixml, kSax2, kSax2Floor}),
      {smallFiles.file, SampleBytes(smallFiles), ManyFilesTools(smallFiles, programs.typed)},
      counted(options.scratch / sample_names::kSections20k, {kXmllintNoblanks, kTessaform}),
      counted(options.scratch / sample_names::kSections40k, {kXmllintNoblanks, kTessaform}),
  };
}

// Once: the counts do not vary from run to run, and callgrind is slow.
std::vector<InstructionCounts> MeasureInstructions(const fs::path& cut, const Sample& smallFiles,
                                                   const Programs& programs, const Options& options,
                                                   const ChildFiles& files) {
  std::vector<InstructionCounts> measured;
  for (const CountedFile& counted : CountedFiles(cut, smallFiles, options, programs)) {
    std::cerr << "== counting instructions on " << counted.file.filename().string() << "\n";
    measured.push_back({counted.file, counted.bytes, {}});
    for (const Tool& tool : counted.tools)
      measured.back().counts.push_back(
          CountInstructions(tool.name, tool.command, files, options.timeoutSeconds));
  }
  return measured;
}

const Sample& SmallFilesOf(const std::vector<Sample>& samples) {
  for (const Sample& sample : samples)
    if (!sample.files.empty()) return sample;
  throw std::logic_error("no sample of many files");
}

}  // namespace

int main(int argc, char* argv[]) {
  const Options options = ParseOptions(argc, argv);
  try {
    const std::vector<Sample> samples =
        PrepareSamples(options.scratch, fs::absolute("examples/config.xml"));
    const fs::path cut =
        EnsureRecordsCut(options.scratch, sample_names::kRecordsCut, kRecordsCutCount);
    const Programs programs{BuildParser(options.scratch / sample_names::kRecords, options.tessaform,
                                        options.scratch / "parser"),
                            BuildTyped(options.tessaform, options.scratch / "typed")};
    const ChildFiles files{options.scratch / "work", options.scratch / "work" / "stdout.txt",
                           options.scratch / "work" / "stderr.txt"};
    fs::create_directories(files.workDir);

    RunSettings settings{options.rounds, options.timeoutSeconds,
                         RunChild({"/bin/true"}, files, options.timeoutSeconds).peakKib};
    const std::vector<InstructionCounts> instructions =
        MeasureInstructions(cut, SmallFilesOf(samples), programs, options, files);
    PrintReport(MeasureSamples(samples, options, programs, files), settings, instructions);
  } catch (const std::exception& error) {
    std::cerr << "tessaform-bench: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
