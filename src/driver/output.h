#pragma once

// Standard output of the run: each line is flushed as it is written.

#include <string_view>

void WriteLine(std::string_view text);
