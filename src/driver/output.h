#pragma once

// Standard output of the run. On a terminal each line is flushed as it is
// written. To a file or pipe, lines collect in a large buffer that is written
// in blocks: a flush per line there costs more than the whole parse.

#include <initializer_list>
#include <string_view>

// Writes the parts as one line.
void WriteLine(std::initializer_list<std::string_view> parts);
inline void WriteLine(std::string_view text) { WriteLine({text}); }

// Writes out whatever is buffered; false when standard output failed.
bool FlushOutput();
