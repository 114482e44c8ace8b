#pragma once

class StandardOutput;

// Prints every recorded leaf: its path on one line, its text on the next.
void DumpLeaves(StandardOutput& out);
