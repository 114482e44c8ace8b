#pragma once

// Asks the system for huge pages for the heap that a large sample's tree
// will take, where the system gives them only on request. Each 4 KiB page of
// a tree of millions of small blocks otherwise costs a page fault of its own:
// a large part of a run on a sample of thousands of groups. Nothing is done
// for small samples, for very large ones, or where the C library or the
// system lacks the means.
void PrepareHeapFor(const char* samplePath);
