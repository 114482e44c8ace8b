#pragma once

class StandardOutput;

// Prints every recorded leaf: its path on one line, its text on the next.
// Throws when the lines did not reach their reader, so that the generated
// files follow only a complete dump.
void DumpLeaves(StandardOutput& out);
