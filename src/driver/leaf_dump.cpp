#include "driver/leaf_dump.h"

#include "driver/output.h"
#include "intake/tree_walk.h"

void DumpLeaves() {
  for (const LeafRecord& leaf : g_vecLeaves) {
    WriteLine(leaf.path);
    WriteLine(leaf.value);
  }
}
