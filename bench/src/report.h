#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "child_run.h"
#include "instructions.h"
#include "samples.h"

// Names the targets look the reference tools up by.
namespace tool_names {
inline const char kTessaform[] = "tessaform";
inline const char kXmllintNoblanks[] = "xmllint --noblanks --noout";
inline const char kXmllintStream[] = "xmllint --stream --noout";
inline const char kXmlstarlet[] = "xmlstarlet el -u";
inline const char kXmllint[] = "xmllint --noout";
inline const char kParser[] = "parser";  // generated from sample 1, with its driver
// The typed binding of sample 1, with bench/typed/driver.cpp, and the
// reference of its write.
inline const char kTypedRead[] = "typed Read";
inline const char kTypedStream[] = "typed ReadEach<Record>";
inline const char kTypedWrite[] = "typed Write";  // its own clock, after an untimed Read
inline const char kXmllintWrite[] = "xmllint --noblanks --output";
// What a user would write instead of the typed binding, filling its structs:
// bench/typed/pugixml_reader.cpp and bench/typed/sax2_reader.cpp.
inline const char kPugixml[] = "pugixml";
inline const char kSax2[] = "sax2";
// The SAX2 reader's parse with callbacks that do nothing: libxml2 alone.
inline const char kSax2Floor[] = "libxml2 SAX2, empty callbacks";
}  // namespace tool_names

struct ToolRuns {
  std::string tool;
  std::vector<ChildRun> runs;
  std::string failureOutput;  // first line printed by the first run that failed, not timed out
  std::string output;         // first line printed by the first run that succeeded
};

struct SampleRuns {
  Sample sample;
  std::uintmax_t bytes = 0;
  std::uint64_t leaves = 0;     // from tessaform's leaf dump, 0 if it never succeeded
  // tessaform first, then the reference tools; on sample 1 then the
  // programs generated from it, the readers compared with the typed one and
  // xmllint's write. On sample 5 no tessaform: xmllint, then the readers.
  std::vector<ToolRuns> tools;
};

struct RunSettings {
  int rounds = 0;
  double timeoutSeconds = 0;
  long floorKib = 0;  // peak of /bin/true: what the harness's own fork leaves behind
};

// Prints the figures, the targets and any failure, as Markdown.
void PrintReport(const std::vector<SampleRuns>& samples, const RunSettings& settings,
                 const std::vector<InstructionCounts>& instructions);
