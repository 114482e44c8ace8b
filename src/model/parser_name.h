#pragma once

// The parser name: the capitalised stem of the sample's file name followed
// by "Parser". It names the generated files and, in its safe form after a
// "C", the class.

#include <string>

// The sample's file name up to its first '.'. Both '/' and '\' separate
// directories.
std::string SampleStem(const std::string& path);

// The parser name of the sample at `path`. Both '/' and '\' separate
// directories; the stem ends at the file name's first '.'.
std::string ParserName(const std::string& path);

// The class of the parser: "C" and the parser name's safe form.
std::string ClassName(const std::string& parserName);
