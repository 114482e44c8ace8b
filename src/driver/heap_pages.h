#pragma once

// Asks the system for huge pages for the heap that a large sample's tree
// will take, where the system gives them only on request. Each 4 KiB page of
// a tree of millions of small blocks otherwise costs a page fault of its own:
// about a quarter of a run on a 100 MB sample. Nothing is done for small
// samples or where the C library or the system lacks the means.
void PrepareHeapFor(const char* samplePath);
