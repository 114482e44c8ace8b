#pragma once

// The generator's run: its sequence of phases on a loaded sample, and the
// command that loads the sample and reports how the run ended.

#include <functional>
#include <string>

#include "emit/generated_file.h"
#include "intake/tree_walk.h"
#include "platform/xml_dom.h"

class StandardOutput;

// Where a run puts what it makes. The command writes the dump to standard
// output and the files into the current directory; a test keeps both.
struct RunOutput {
  StandardOutput& dump;
  // Throws "Fail to write output file !" when the file cannot be written.
  std::function<void(const GeneratedFile& file)> writeFile;
};

// Walks the loaded sample, prints the leaf dump, settles the names and
// writes the header, then the source. The parser name comes from
// `samplePath`. A failure arrives as an exception and ends the sequence
// where it happens.
void RunOnDocument(TreeWalk& walk, const IXMLDOMDocument2Ptr& document,
                   const std::string& samplePath, const RunOutput& output);

// Runs the generator on the sample at `path` (null when no argument was
// given) and returns the exit status: 0 after success, 1 after a failure.
int RunGenerator(const char* path);
