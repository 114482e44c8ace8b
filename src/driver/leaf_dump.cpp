#include "driver/leaf_dump.h"

#include <cstdio>

#include "intake/tree_walk.h"
#include "driver/output.h"

void DumpLeaves() {
  for (const LeafRecord& leaf : g_vecLeaves) {
    WriteLine(leaf.path);
    WriteLine(leaf.value);
  }
}
