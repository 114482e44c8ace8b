#pragma once

// Runs the generator on the sample at `path` (null when no argument was
// given) and returns the exit status: 0 after success, 1 after a failure.
int RunGenerator(const char* path);
