#pragma once

// Replacing a file whole, for the generator's files and for documents that
// generated code writes.

#include <string>

// Replaces the file at `path` with `content`. The content goes to a new
// file in the same directory first and is renamed over the old one, so that
// a failure leaves the previous file as it was and no temporary file.
// Returns 0, or the errno of the step that failed. Threads may replace
// files at once.
int ReplaceFile(const std::string& path, const std::string& content);
