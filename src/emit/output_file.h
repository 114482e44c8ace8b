#pragma once

// Writes a generated file into the current directory.

#include <string>

// Replaces the file `name` with `content`, or throws the message text
// "Fail to write output file !". The content goes to a temporary file first,
// so that a failure leaves the previous file as it was and no temporary file.
void WriteOutputFile(const std::string& name, const std::string& content);
