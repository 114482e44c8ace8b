#pragma once

// Runs the generator's sequence in this process on a loaded document, and
// keeps what it makes instead of writing it out: the leaf dump as it would
// reach standard output, and each generated file by name.

#include <map>
#include <string>

#include "driver/run.h"

struct CapturedRun {
  std::string dump;
  std::map<std::string, std::string> files;
};

// Failures arrive as exceptions, as from RunOnDocument.
CapturedRun RunCaptured(TreeWalk& walk, const IXMLDOMDocument2Ptr& document,
                        const std::string& samplePath);
