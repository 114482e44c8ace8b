// Measures tessaform against libxml2's own tools on generated samples and
// prints the figures and the targets they are read against. Runs from the
// repository root; bench/run.sh builds everything it needs first.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "child_run.h"
#include "parser_build.h"
#include "report.h"
#include "run_output.h"
#include "samples.h"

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

struct Tool {
  const char* name;
  std::vector<std::string> command;
};

std::vector<Tool> ToolsFor(const Sample& sample, const fs::path& tessaform,
                           const fs::path& parser) {
  using namespace tool_names;
  std::vector<Tool> tools{
      {kTessaform, {tessaform.string()}},
      {kXmllintNoblanks, {"xmllint", "--noblanks", "--noout"}},
      {kXmllintStream, {"xmllint", "--stream", "--noout"}},
      {kXmlstarlet, {"xmlstarlet", "el", "-u"}},
  };
  if (sample.small) tools.push_back({kXmllint, {"xmllint", "--noout"}});
  if (sample.file.filename() == sample_names::kRecords)
    tools.push_back({kParser, {parser.string()}});
  for (Tool& tool : tools) tool.command.push_back(sample.file.string());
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
  if (run.Succeeded() && &tool == &sample.tools.front() && sample.leaves == 0)
    sample.leaves = CountLines(files.stdoutFile) / 2;
  if (run.Succeeded() && tool.output.empty()) tool.output = FirstLine(files.stdoutFile);
  if (!run.Succeeded() && !run.timedOut && tool.failureOutput.empty())
    tool.failureOutput = FailureLine(files);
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
    const ChildRun run = RunChild(tools[index].command, files, options.timeoutSeconds);
    RecordRun(measured, tool, run, files);
  }
}

// Each round measures every sample, so that a slow spell of the machine falls
// on the samples and tools of one round alike rather than on one sample.
std::vector<SampleRuns> MeasureSamples(const std::vector<Sample>& samples, const Options& options,
                                       const fs::path& parser, const ChildFiles& files) {
  std::vector<std::vector<Tool>> tools;
  std::vector<SampleRuns> measured;
  for (const Sample& sample : samples) {
    tools.push_back(ToolsFor(sample, options.tessaform, parser));
    measured.push_back({sample, fs::file_size(sample.file), 0, {}});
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

}  // namespace

int main(int argc, char* argv[]) {
  const Options options = ParseOptions(argc, argv);
  try {
    const std::vector<Sample> samples =
        PrepareSamples(options.scratch, fs::absolute("examples/config.xml"));
    const fs::path parser = BuildParser(options.scratch / sample_names::kRecords, options.tessaform,
                                        options.scratch / "parser");
    const ChildFiles files{options.scratch / "work", options.scratch / "work" / "stdout.txt",
                           options.scratch / "work" / "stderr.txt"};
    fs::create_directories(files.workDir);

    RunSettings settings{options.rounds, options.timeoutSeconds,
                         RunChild({"/bin/true"}, files, options.timeoutSeconds).peakKib};
    PrintReport(MeasureSamples(samples, options, parser, files), settings);
  } catch (const std::exception& error) {
    std::cerr << "tessaform-bench: " << error.what() << "\n";
    return 1;
  }
  return 0;
}
