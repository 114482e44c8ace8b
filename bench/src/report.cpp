/*
 * Reduces the recorded runs and instruction counts to a Markdown report on standard output. Runs
 * become optional medians, medians become ratios against a reference, and the formatters turn both
 * into cells, where a figure that could not be had stays empty until it is printed as "-" or "no
 * figure". Samples are found by file name and tools by their names, and a missing one throws.
 * Order carries meaning: the first tool of a sample in the figures' table and the first count of a
 * file are what the others are set against, and a run's place in its list is its round.
 */
#include "report.h"

#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace {

using Figure = std::optional<double>;
using Formatter = std::string (*)(double);
using Instructions = std::vector<InstructionCounts>;

// One row of the targets' table, already in words. `sample` is the number printed for the sample,
// or "all", not a file name, and `met` is false as well when there was no figure to judge.
struct Target {
  std::string sample;
  std::string goal;
  std::string measured;
  bool met;
};

// Takes its values by copy because it sorts them. An even number of values gives the mean of the
// middle two: 1, 2, 4 and 10 give 3.
Figure Median(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A failed run measures nothing worth comparing, so medians skip it.
template <typename Extract>
Figure MedianOf(const ToolRuns& tool, Extract extract) {
  // When no run succeeded the list stays empty and the result is no figure, rather than a zero
  // that would look like a very fast tool.
  std::vector<double> values;
  for (const ChildRun& run : tool.runs)
    if (run.Succeeded()) values.push_back(extract(run));
  return Median(values);
}

// For a tool with its own clock, `seconds` already holds the time it printed, not the wall time of
// its process.
Figure MedianSeconds(const ToolRuns& tool) {
  return MedianOf(tool, [](const ChildRun& run) { return run.seconds; });
}

// Divides by a floating 1024.0 to keep the fraction: 1536 KiB is 1.5 MiB.
Figure MedianMib(const ToolRuns& tool) {
  return MedianOf(tool, [](const ChildRun& run) { return run.peakKib / 1024.0; });
}

std::size_t FailedRuns(const ToolRuns& tool) {
  return std::count_if(tool.runs.begin(), tool.runs.end(),
                       [](const ChildRun& run) { return !run.Succeeded(); });
}

// Shows the outcome of the first failed run with the number of failures, as in "exit 3 (2 of 5)";
// later failures may have ended differently. The search cannot come back empty, because the count
// above is not zero.
std::string Status(const ToolRuns& tool) {
  const std::size_t failed = FailedRuns(tool);
  if (failed == 0) return "ok";
  const auto first = std::find_if(tool.runs.begin(), tool.runs.end(),
                                  [](const ChildRun& run) { return !run.Succeeded(); });
  return first->Outcome() + " (" + std::to_string(failed) + " of " +
         std::to_string(tool.runs.size()) + ")";
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string SecondsText(double seconds) {
  return seconds < 1 ? Fixed(seconds * 1e3, 1) + " ms" : Fixed(seconds, 2) + " s";
}

std::string MibText(double mib) { return Fixed(mib, 1) + " MiB"; }

// 1536 bytes are "1.5 KiB"; 3145728 bytes are 3072 KiB, so they are shown as "3.0 MiB".
std::string SizeText(std::uintmax_t bytes) {
  const double kib = static_cast<double>(bytes) / 1024;
  return kib < 1024 ? Fixed(kib, 1) + " KiB" : MibText(kib / 1024);
}

// Meant for times per leaf, which are far too small for SecondsText: 0.0000015 s is "1.50 us".
std::string MicrosText(double seconds) { return Fixed(seconds * 1e6, 2) + " us"; }

std::string MillionsText(double count) { return Fixed(count / 1e6, 1) + " million"; }

// 462229865 as 462,229,865.
std::string GroupedText(std::uint64_t count) {
  std::string digits = std::to_string(count);
  // Works from the right, so an inserted comma never shifts the places still to come: 1234567
  // becomes 1234,567 and then 1,234,567. Stopping at 3 keeps 123456 from starting with a comma.
  for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

// The formatter is called only with a value, so formatters need no case for a missing one.
std::string Show(Figure figure, Formatter format) { return figure ? format(*figure) : "-"; }

// 3 against 2 is "1.50x"; either side missing gives "-".
std::string RatioText(Figure value, Figure reference) {
  return value && reference ? Fixed(*value / *reference, 2) + "x" : "-";
}

// Returns a reference into `samples`, which must outlive its use. A name that is not there is a
// mistake in the tables or the sample list, not a failed measurement, so it throws instead of
// yielding no figure.
const SampleRuns& FindSample(const std::vector<SampleRuns>& samples, std::string_view name) {
  for (const SampleRuns& sample : samples)
    if (sample.sample.file.filename() == name) return sample;
  throw std::logic_error("no sample " + std::string(name));
}

// Compares the text of the names. A tool that ran and failed is still found, with its failed runs;
// only one that was not set up for this sample throws.
const ToolRuns& FindTool(const SampleRuns& sample, std::string_view name) {
  for (const ToolRuns& tool : sample.tools)
    if (tool.tool == name) return tool;
  throw std::logic_error("no tool " + std::string(name));
}

// A program with the tool it is read against, none for a reference, and
// whether it prints the sums that every reader of sample 1's shape prints.
struct ProgramRow {
  const char* tool;
  const char* reference;
  // Set only for programs whose lines PrintSumsCheck may compare.
  bool sums;
};

// The programs' table, by the sample they read: on sample 1 those generated
// from it, the readers that the typed one is compared with and the write of
// its DOM; on sample 5 the same readers and their reference, which the
// figures' table does not show there.
struct ProgramRows {
  // The file name that FindSample looks for, not the label that is printed.
  const char* sample;
  std::vector<ProgramRow> rows;
};

const std::vector<ProgramRows>& ProgramTable() {
  using namespace tool_names;
  // Built on the first call and shared after that, so callers may hold references to its rows.
  // Every reference named here must also be a tool of the same sample, or FindTool throws. On
  // sample 1, xmllint --noblanks is only a reference and not a row, which keeps it in the figures'
  // table.
  static const std::vector<ProgramRows> table{
      {sample_names::kRecords,
       {{kParser, kXmllintNoblanks, false},
        {kTypedRead, kXmllintNoblanks, true},
        {kTypedStream, kXmllintNoblanks, true},
        {kPugixml, kXmllintNoblanks, true},
        {kSax2, kXmllintNoblanks, true},
        {kSax2Floor, kXmllintNoblanks, false},
        {kXmllintWrite, nullptr, false},
        {kTypedWrite, kXmllintWrite, false}}},
      {sample_names::kSmallRecords,
       {{kXmllintNoblanks, nullptr, false},
        {kTypedRead, kXmllintNoblanks, true},
        {kPugixml, kXmllintNoblanks, true},
        {kSax2, kXmllintNoblanks, true},
        {kSax2Floor, kXmllintNoblanks, false}}},
  };
  return table;
}

// The answer depends on the sample as well as the tool: xmllint --noblanks is a program row on
// sample 5 but not on sample 1. PrintSample uses it to leave out what PrintPrograms shows.
bool IsProgramRow(const SampleRuns& sample, std::string_view tool) {
  for (const ProgramRows& rows : ProgramTable())
    if (sample.sample.file.filename() == rows.sample)
      for (const ProgramRow& row : rows.rows)
        if (tool == row.tool) return true;
  return false;
}

// The figures' table sets every tool against tessaform, so a sample that
// tessaform does not read has only the programs' table.
bool RunsTessaform(const SampleRuns& sample) {
  // Also guards the calls of FindTool for tessaform, which throw on a sample without it.
  return std::any_of(sample.tools.begin(), sample.tools.end(),
                     [](const ToolRuns& tool) { return tool.tool == tool_names::kTessaform; });
}

// The file's name, a directory's with a slash.
std::string FileLabel(const std::filesystem::path& file) {
  // The disk is asked when the label is made, so the samples must still be in place while the
  // report is printed.
  return file.filename().string() + (std::filesystem::is_directory(file) ? "/" : "");
}

// A tool whose count failed is passed over like one that is absent, so both give no figure.
Figure CountIn(const InstructionCounts& counts, std::string_view tool) {
  for (const InstructionCount& count : counts.counts)
    if (count.tool == tool && count.count) return static_cast<double>(*count.count);
  return std::nullopt;
}

// A file that was not counted gives no figure here, where FindSample would throw; its target then
// reads "no figure" and is missed.
Figure CountOf(const Instructions& instructions, std::string_view file, std::string_view tool) {
  for (const InstructionCounts& counts : instructions)
    if (counts.file.filename() == file) return CountIn(counts, tool);
  return std::nullopt;
}

Figure SecondsPerLeaf(const SampleRuns& sample) {
  const Figure seconds = MedianSeconds(FindTool(sample, tool_names::kTessaform));
  // The leaf count is taken from tessaform's output on its first success, so it stays 0 when there
  // was none, and dividing by it would give no usable time.
  if (!seconds || sample.leaves == 0) return std::nullopt;
  return *seconds / static_cast<double>(sample.leaves);
}

// Compares two figures that were each reduced on their own. The limit is held against the exact
// ratio, not the printed one: with a limit of 1.2, a ratio of 1.204 prints as "1.20x" and is still
// missed.
Target RatioTarget(std::string sample, std::string goal, Figure value, Figure reference,
                   double limit, Formatter format) {
  if (!value || !reference) return {std::move(sample), std::move(goal), "no figure", false};
  const double ratio = *value / *reference;
  return {std::move(sample), std::move(goal),
          Fixed(ratio, 2) + "x (" + format(*value) + " vs " + format(*reference) + ")",
          ratio <= limit};
}

// The median of the ratios of the two tools' runs of each round in which both
// succeeded. The two ran minutes apart at most, so a slow spell of the
// machine moves both alike, where it can shift medians taken apart.
Figure RoundRatio(const ToolRuns& value, const ToolRuns& reference) {
  std::vector<double> ratios;
  // A tool is not run again after a timeout, so one list may be shorter. Its runs up to then have
  // no gaps, so equal indexes still mean the same round, and the rounds only one tool has are left
  // out.
  for (std::size_t round = 0; round < std::min(value.runs.size(), reference.runs.size()); ++round) {
    const ChildRun& run = value.runs[round];
    const ChildRun& referenceRun = reference.runs[round];
    if (run.Succeeded() && referenceRun.Succeeded())
      ratios.push_back(run.seconds / referenceRun.seconds);
  }
  // Ratios of 1.1, 3.0 and 1.2 give 1.2: one disturbed round does not decide the result.
  return Median(ratios);
}

Target TimeTarget(std::string sample, std::string goal, const ToolRuns& value,
                  const ToolRuns& reference, double limit) {
  const Figure ratio = RoundRatio(value, reference);
  if (!ratio) return {std::move(sample), std::move(goal), "no figure", false};
  // The medians in brackets are for orientation and need not divide to the printed ratio. Runs of
  // 1, 4 and 3 s against 1, 2 and 3 s have the round ratios 1, 2 and 1, so the text says 1.00x
  // next to 3.00 s vs 2.00 s.
  return {std::move(sample), std::move(goal),
          Fixed(*ratio, 2) + "x, median of the rounds (medians " +
              Show(MedianSeconds(value), SecondsText) + " vs " +
              Show(MedianSeconds(reference), SecondsText) + ")",
          *ratio <= limit};
}

// Only for samples marked small: ToolsFor runs plain xmllint --noout on those alone, and FindTool
// throws on the others.
Target SmallSampleTarget(const SampleRuns& sample) {
  const std::string name = sample.sample.file.filename().string();
  return TimeTarget("4", name + ": wall <= 1.5x xmllint --noout",
                    FindTool(sample, tool_names::kTessaform),
                    FindTool(sample, tool_names::kXmllint), 1.5);
}

Target CleanExitTarget(const std::vector<SampleRuns>& samples) {
  std::string failures;
  for (const SampleRuns& sample : samples) {
    // Sample 5 has no tessaform runs to look at, and FindTool would throw.
    if (!RunsTessaform(sample)) continue;
    const ToolRuns& tessaform = FindTool(sample, tool_names::kTessaform);
    if (FailedRuns(tessaform) == 0) continue;
    if (!failures.empty()) failures += ", ";
    // Joins the failing samples into one cell, such as "exit 1 (1 of 5) on a.xml, timeout (1 of 1)
    // on b.xml".
    failures += Status(tessaform) + " on " + sample.sample.file.filename().string();
  }
  return {"all", "tessaform exits 0 on every run", failures.empty() ? "ok" : failures,
          failures.empty()};
}

// The typed binding of sample 1, read whole, read record by record and written.
std::vector<Target> TypedTargets(const SampleRuns& records, const Instructions& instructions) {
  using namespace tool_names;
  using sample_names::kRecordsCut;
  // Times are compared round by round through TimeTarget; memory and instruction counts go through
  // RatioTarget. The write is set against xmllint's write, not against the read that the others
  // share.
  const ToolRuns& read = FindTool(records, kTypedRead);
  const ToolRuns& stream = FindTool(records, kTypedStream);
  const ToolRuns& xmllint = FindTool(records, kXmllintNoblanks);
  return {
      TimeTarget("1", "typed Read, every value read: wall <= 0.35x xmllint --noblanks --noout",
                 read, xmllint, 0.35),
      RatioTarget("1", "typed Read: peak memory <= 0.2x xmllint --noblanks --noout",
                  MedianMib(read), MedianMib(xmllint), 0.2, MibText),
      TimeTarget("1",
                 "typed ReadEach<Record>, every value read: wall <= 0.27x xmllint --noblanks "
                 "--noout",
                 stream, xmllint, 0.27),
      RatioTarget("1",
                  "typed ReadEach<Record>, every value read: peak memory <= 0.05x xmllint "
                  "--noblanks --noout",
                  MedianMib(stream), MedianMib(xmllint), 0.05, MibText),
      TimeTarget("1",
                 "typed Write, after an untimed Read: wall <= 0.5x xmllint --noblanks --output",
                 FindTool(records, kTypedWrite), FindTool(records, kXmllintWrite), 0.5),
      RatioTarget("1",
                  std::string("typed Read on ") + kRecordsCut +
                      ": instructions <= 0.62x xmllint --noblanks --noout (callgrind)",
                  CountOf(instructions, kRecordsCut, kTypedRead),
                  CountOf(instructions, kRecordsCut, kXmllintNoblanks), 0.62, MillionsText),
  };
}

// The typed binding reading sample 5's files one by one in one process,
// against one xmllint over them all.
std::vector<Target> SmallFilesTargets(const SampleRuns& small, const Instructions& instructions) {
  using namespace tool_names;
  using sample_names::kSmallRecords;
  const std::string files = GroupedText(small.sample.files.size()) + " files";
  // Starts with a space because it is appended straight after the limit, as in "0.45x one
  // xmllint".
  const std::string against = " one xmllint --noblanks --noout over all";
  return {
      TimeTarget("5", "typed Read of each of the " + files + ": wall <= 0.45x" + against,
                 FindTool(small, kTypedRead), FindTool(small, kXmllintNoblanks), 0.45),
      RatioTarget("5",
                  "typed Read of each of the " + files + ": instructions <= 0.60x" + against +
                      " (callgrind)",
                  CountOf(instructions, kSmallRecords, kTypedRead),
                  CountOf(instructions, kSmallRecords, kXmllintNoblanks), 0.60, MillionsText),
  };
}

// tessaform and the parser it generates, on sample 1.
std::vector<Target> RecordsTargets(const SampleRuns& records, const Instructions& instructions) {
  using namespace tool_names;
  using sample_names::kRecordsCut;
  const ToolRuns& tessaform = FindTool(records, kTessaform);
  const ToolRuns& parser = FindTool(records, kParser);
  // Time and memory come from the whole of sample 1, but its instructions were counted on the cut,
  // so CountOf is asked for another file name below.
  const ToolRuns& xmllint = FindTool(records, kXmllintNoblanks);
  const std::string parserGoal = "parser, Parse() and every value read";
  return {
      TimeTarget("1", "wall <= 1.2x xmllint --noblanks --noout", tessaform, xmllint, 1.2),
      RatioTarget("1", "peak memory <= 1.2x xmllint --noblanks --noout", MedianMib(tessaform),
                  MedianMib(xmllint), 1.2, MibText),
      TimeTarget("1", parserGoal + ": wall <= 1.3x xmllint --noblanks --noout", parser, xmllint,
                 1.3),
      RatioTarget("1", parserGoal + ": peak memory <= 1.2x xmllint --noblanks --noout",
                  MedianMib(parser), MedianMib(xmllint), 1.2, MibText),
      RatioTarget("1",
                  parserGoal + ", on " + kRecordsCut +
                      ": instructions <= 1.3x xmllint --noblanks --noout (callgrind)",
                  CountOf(instructions, kRecordsCut, kParser),
                  CountOf(instructions, kRecordsCut, kXmllintNoblanks), 1.3, MillionsText),
  };
}

// tessaform on 20,000 and 40,000 sections.
std::vector<Target> GroupsTargets(const std::vector<SampleRuns>& samples,
                                  const Instructions& instructions) {
  using namespace sample_names;
  using namespace tool_names;
  // The same tool on two samples: RoundRatio pairs their runs by index, which works because each
  // round measures both. Twice the input at exactly linear cost would give 2, so the limit of 2.1
  // leaves 5 percent for growth beyond that.
  const ToolRuns& groups20k = FindTool(FindSample(samples, kSections20k), kTessaform);
  const ToolRuns& groups40k = FindTool(FindSample(samples, kSections40k), kTessaform);
  // Kept optional, so that a tool that never finished misses the 2 s target instead of passing
  // with a zero.
  const Figure seconds40k = MedianSeconds(groups40k);
  const Figure count40k = CountOf(instructions, kSections40k, kTessaform);
  return {
      TimeTarget("2", "40,000 groups in <= 2.1x the time of 20,000", groups40k, groups20k, 2.1),
      {"2", "40,000 groups in under 2 s", Show(seconds40k, SecondsText),
       seconds40k && *seconds40k < 2},
      RatioTarget("2", "40,000 groups: instructions <= 3.0x xmllint --noblanks --noout (callgrind)",
                  count40k, CountOf(instructions, kSections40k, kXmllintNoblanks), 3.0,
                  MillionsText),
      RatioTarget("2", "40,000 groups in <= 2.05x the instructions of 20,000 (callgrind)",
                  count40k, CountOf(instructions, kSections20k, kTessaform), 2.05, MillionsText),
  };
}

std::vector<Target> DeepTargets(const std::vector<SampleRuns>& samples) {
  using namespace sample_names;
  // The two samples differ in their number of leaves, so they are compared by time per leaf: 3 us
  // here against 2 us on sample 1 is 1.50x, within the limit of 2. The first target needs every
  // run to succeed, while the ratio can still come from the runs that did.
  const SampleRuns& deep = FindSample(samples, kDeep);
  const ToolRuns& tessaform = FindTool(deep, tool_names::kTessaform);
  return {
      {"3", "no crash: exits 0 on every run", Status(tessaform), FailedRuns(tessaform) == 0},
      RatioTarget("3", "time per leaf <= 2x sample 1's", SecondsPerLeaf(deep),
                  SecondsPerLeaf(FindSample(samples, kRecords)), 2, MicrosText),
  };
}

std::vector<Target> EvaluateTargets(const std::vector<SampleRuns>& samples,
                                    const Instructions& instructions) {
  using namespace sample_names;
  const SampleRuns& records = FindSample(samples, kRecords);
  std::vector<Target> targets;
  // Each element is a list of its own, so single targets are put in braces to join the rest. All
  // parts are evaluated before the first is copied, and their order is the order of the table's
  // rows.
  for (const std::vector<Target>& part :
       {RecordsTargets(records, instructions),
        TypedTargets(records, instructions),
        GroupsTargets(samples, instructions),
        DeepTargets(samples),
        {SmallSampleTarget(FindSample(samples, kConfig)),
         SmallSampleTarget(FindSample(samples, kSettings))},
        SmallFilesTargets(FindSample(samples, kSmallRecords), instructions),
        {CleanExitTarget(samples)}})
    targets.insert(targets.end(), part.begin(), part.end());
  return targets;
}

void PrintHeader(const RunSettings& settings) {
  cpu_set_t cpus;
  // Counts the processors this process may run on, which can be fewer than the machine has; 0 is
  // printed if the call fails.
  const int cores = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 0;
  char date[64];
  const std::time_t now = std::time(nullptr);
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M %Z", std::localtime(&now));
  // Small samples are measured several times in each round, so their number of runs is the
  // product.
  std::printf("- cores (nproc): %d\n- date: %s\n- rounds: %d (%d on the small samples)\n", cores,
              date, settings.rounds, settings.rounds * kSmallSampleRoundFactor);
  std::printf("- timeout per run: %s s\n\n", Fixed(settings.timeoutSeconds, 0).c_str());
}

void PrintSample(const SampleRuns& sample) {
  // The first tool is tessaform in the samples that PrintFigures passes on, because ToolsFor puts
  // it first. The ratios are its figure over the tool's, so more than 1 means that tessaform took
  // more.
  const Figure seconds = MedianSeconds(sample.tools.front());
  const Figure mib = MedianMib(sample.tools.front());
  const std::string size = SizeText(sample.bytes);
  // Zero means that no leaves were counted, not that the file is known to have none.
  const std::string leaves = sample.leaves ? std::to_string(sample.leaves) : "-";
  for (const ToolRuns& tool : sample.tools) {
    if (IsProgramRow(sample, tool.tool)) continue;      // their own table
    // Compares addresses, so the loop must go over references; with a copy, no row would be the
    // first and the sample's cells would stay blank.
    const bool first = &tool == &sample.tools.front();  // tessaform, which the ratios divide
    // The strings made inside the call live until printf returns, so their c_str() pointers hold.
    // Storing such a pointer in a variable before the call would leave it dangling.
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |\n",
                first ? sample.sample.label.c_str() : "",
                first ? sample.sample.file.filename().c_str() : "", first ? size.c_str() : "",
                first ? leaves.c_str() : "", tool.tool.c_str(), Status(tool).c_str(),
                Show(MedianSeconds(tool), SecondsText).c_str(),
                Show(MedianMib(tool), MibText).c_str(),
                first ? "" : RatioText(seconds, MedianSeconds(tool)).c_str(),
                first ? "" : RatioText(mib, MedianMib(tool)).c_str());
  }
}

void PrintFigures(const std::vector<SampleRuns>& samples) {
  // The ten columns must match the ten cells that PrintSample writes for each row.
  std::printf(
      "| sample | file | size | leaves | tool | status | wall (median) | peak RSS (median) "
      "| tessaform / tool: time | memory |\n"
      "|---|---|--:|--:|---|---|--:|--:|--:|--:|\n");
  for (const SampleRuns& sample : samples)
    if (RunsTessaform(sample)) PrintSample(sample);
}

// One sample's programs, each next to what it is read against.
void PrintProgramsOf(const SampleRuns& sample, const ProgramRows& rows) {
  std::string file = FileLabel(sample.sample.file);
  // This table has no size column, so a sample of many files carries their number and total size
  // in its label.
  if (!sample.sample.files.empty())
    file += " (" + GroupedText(sample.sample.files.size()) + " files, " +
            SizeText(sample.bytes) + ")";
  for (const ProgramRow& row : rows.rows) {
    const ToolRuns& tool = FindTool(sample, row.tool);
    const bool first = &row == &rows.rows.front();
    const Figure seconds = MedianSeconds(tool);
    const Figure mib = MedianMib(tool);
    // A pointer, because a row may have no reference; its last three cells are then blank, whereas
    // "-" marks a ratio that was wanted but could not be had.
    const ToolRuns* reference = row.reference ? &FindTool(sample, row.reference) : nullptr;
    std::printf("| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n",
                first ? sample.sample.label.c_str() : "", first ? file.c_str() : "",
                tool.tool.c_str(), Status(tool).c_str(), Show(seconds, SecondsText).c_str(),
                Show(mib, MibText).c_str(), reference ? reference->tool.c_str() : "",
                reference ? RatioText(seconds, MedianSeconds(*reference)).c_str() : "",
                reference ? RatioText(mib, MedianMib(*reference)).c_str() : "");
  }
}

void PrintPrograms(const std::vector<SampleRuns>& samples) {
  std::printf(
      "\n| sample | file | program | status | wall (median) | peak RSS (median) | against "
      "| time | memory |\n"
      "|---|---|---|---|--:|--:|---|--:|--:|\n");
  // Goes by the table and not by the samples, so a listed sample that was not measured throws
  // instead of being left out silently.
  for (const ProgramRows& rows : ProgramTable())
    PrintProgramsOf(FindSample(samples, rows.sample), rows);
}

// Each count next to the first of its file, the reference.
void PrintCountsOf(const InstructionCounts& counts) {
  // Needs at least one count, since front() of an empty list is undefined; each file that is
  // counted comes with its list of tools.
  const InstructionCount& reference = counts.counts.front();
  for (const InstructionCount& count : counts.counts) {
    const bool first = &count == &reference;
    // Both counts are looked up by name, which turns a failed one into no figure. If the reference
    // failed, each ratio of the file is "-".
    const std::string ratio =
        RatioText(CountIn(counts, count.tool), CountIn(counts, reference.tool));
    std::printf("| %s | %s | %s | %s | %s | %s |\n", first ? FileLabel(counts.file).c_str() : "",
                first ? SizeText(counts.bytes).c_str() : "", count.tool.c_str(),
                count.count ? GroupedText(*count.count).c_str() : "failed",
                first ? "" : reference.tool.c_str(), first ? "" : ratio.c_str());
  }
}

void PrintInstructions(const Instructions& instructions) {
  std::printf(
      "\n| file | size | tool | instructions (callgrind) | against | ratio |\n"
      "|---|--:|---|--:|---|--:|\n");
  // The files keep the order in which they were counted.
  for (const InstructionCounts& counts : instructions) PrintCountsOf(counts);
}

void PrintTargets(const std::vector<SampleRuns>& samples, const Instructions& instructions) {
  std::printf("\n| sample | target | measured | result |\n|---|---|---|---|\n");
  // "missed" therefore covers two cases, a limit exceeded and a figure that is absent; the
  // measured column tells them apart.
  for (const Target& target : EvaluateTargets(samples, instructions))
    std::printf("| %s | %s | %s | %s |\n", target.sample.c_str(), target.goal.c_str(),
                target.measured.c_str(), target.met ? "met" : "missed");
}

// Call it only for a tool with a failed run: back() below needs a run to exist.
void PrintFailure(const SampleRuns& sample, const ToolRuns& tool) {
  std::printf("- %s on %s: %s", tool.tool.c_str(), sample.sample.file.filename().c_str(),
              Status(tool).c_str());
  // A timeout can only be the last run, because it ends the tool's turns on that sample. The
  // printed line, if there is one, comes from the first failure that was not a timeout.
  if (tool.runs.back().timedOut) std::printf(", not run again");
  if (!tool.failureOutput.empty()) std::printf(", it printed: `%s`", tool.failureOutput.c_str());
  std::printf("\n");
}

// How the DOM load alone grows from 20,000 to 40,000 sections: the share of
// sample 2's growth that is libxml2's own.
void PrintGroupsReference(const std::vector<SampleRuns>& samples,
                          const Instructions& instructions) {
  using namespace sample_names;
  using tool_names::kXmllintNoblanks;
  // Paired by round like the target for tessaform's own growth, so the two ratios can be read side
  // by side.
  const Figure ratio = RoundRatio(FindTool(FindSample(samples, kSections40k), kXmllintNoblanks),
                                  FindTool(FindSample(samples, kSections20k), kXmllintNoblanks));
  std::printf(
      "- xmllint --noblanks --noout itself takes %s the time on 40,000 sections that it "
      "takes on 20,000 (median of the rounds), and %s the instructions\n",
      ratio ? (Fixed(*ratio, 2) + "x").c_str() : "-",
      RatioText(CountOf(instructions, kSections40k, kXmllintNoblanks),
                CountOf(instructions, kSections20k, kXmllintNoblanks))
          .c_str());
}

// What follows "MODE: " in the line a reader printed.
std::string SumsIn(const std::string& line) {
  // Cuts at the first ": " only. "read: points 5" and "stream: points 5" both become "points 5",
  // so readers that differ only in mode compare equal; a line without a colon is kept whole.
  const std::size_t colon = line.find(": ");
  return colon == std::string::npos ? line : line.substr(colon + 2);
}

// Whether the readers of one sample read the same values: if not, the
// figures compare readers of different work.
void PrintSumsCheck(const SampleRuns& sample, const ProgramRows& rows) {
  std::vector<const ToolRuns*> readers;
  for (const ProgramRow& row : rows.rows)
    if (row.sums) readers.push_back(&FindTool(sample, row.tool));
  // front() and back() below need at least one reader.
  if (readers.empty()) return;
  const std::string sums = SumsIn(readers.front()->output);
  const bool same = std::all_of(readers.begin(), readers.end(), [&sums](const ToolRuns* reader) {
    // A reader that never succeeded has no line and counts as different; without this test,
    // readers that all failed would be reported as agreeing.
    return !reader->output.empty() && SumsIn(reader->output) == sums;
  });
  std::string names;
  for (const ToolRuns* reader : readers)
    names += (names.empty() ? "" : reader == readers.back() ? " and " : ", ") + reader->tool;
  const std::string file = FileLabel(sample.sample.file);
  if (same)
    std::printf("- %s print the same sums on %s\n", names.c_str(), file.c_str());
  else
    std::printf("- **%s do not print the same sums on %s**: see their lines\n", names.c_str(),
                file.c_str());
}

// The line each program printed, sample 1's as they are, others' with the
// sample's name.
void PrintProgramOutput(const SampleRuns& sample, const ProgramRows& rows) {
  const bool isRecords = sample.sample.file.filename() == sample_names::kRecords;
  const std::string on = isRecords ? "" : " on " + FileLabel(sample.sample.file);
  for (const ProgramRow& row : rows.rows) {
    const ToolRuns& program = FindTool(sample, row.tool);
    // The line comes from the program's first success. A program without one is skipped here and
    // appears among the failures instead.
    if (!program.output.empty())
      std::printf("- %s%s printed: `%s`\n", program.tool.c_str(), on.c_str(),
                  program.output.c_str());
  }
  // Follows the lines it judges, because its message on a mismatch points back to them.
  PrintSumsCheck(sample, rows);
}

void PrintNotes(const std::vector<SampleRuns>& samples, const RunSettings& settings,
                const Instructions& instructions) {
  std::printf("\n- peak RSS of /bin/true under this harness: %s (the floor of every figure)\n",
              MibText(settings.floorKib / 1024.0).c_str());
  // Placed ahead of the programs' lines and the failures, as it explains a target of the table
  // just above.
  PrintGroupsReference(samples, instructions);
  for (const ProgramRows& rows : ProgramTable())
    PrintProgramOutput(FindSample(samples, rows.sample), rows);
  // Walks all tools of all samples, so a failure is listed whichever table the tool belongs to.
  for (const SampleRuns& sample : samples)
    for (const ToolRuns& tool : sample.tools)
      if (FailedRuns(tool) != 0) PrintFailure(sample, tool);
  // Runs under callgrind are not among the samples' runs, so their failures need a pass of their
  // own.
  for (const InstructionCounts& counts : instructions)
    for (const InstructionCount& count : counts.counts)
      if (!count.count)
        std::printf("- %s under callgrind on %s: %s\n", count.tool.c_str(),
                    counts.file.filename().c_str(), count.failure.c_str());
}

}  // namespace

// Each table but the first starts with an empty line, which ends the table before it in Markdown;
// PrintHeader leaves the one for the first. Sections are printed as they are computed, so a lookup
// that throws leaves the earlier ones already written.
void PrintReport(const std::vector<SampleRuns>& samples, const RunSettings& settings,
                 const std::vector<InstructionCounts>& instructions) {
  PrintHeader(settings);
  PrintFigures(samples);
  PrintPrograms(samples);
  PrintInstructions(instructions);
  PrintTargets(samples, instructions);
  PrintNotes(samples, settings, instructions);
}
