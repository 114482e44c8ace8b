#include "driver/leaf_dump.h"

#include <stdexcept>

#include "driver/output.h"
#include "intake/tree_walk.h"

void DumpLeaves(StandardOutput& out) {
  const LeafPaths paths(g_vecGroups);
  // The values lie scattered through the document, and this is the first
  // read of each: ask for them a few leaves ahead.
  auto ahead = g_vecLeaves.begin();
  for (int i = 0; i < 8 && ahead != g_vecLeaves.end(); ++i) ++ahead;
  for (const LeafRecord& leaf : g_vecLeaves) {
    if (ahead != g_vecLeaves.end()) __builtin_prefetch((ahead++)->value);
    out.WriteLine(paths.PartsOf(leaf));
    out.WriteLine(leaf.value);
  }
  if (!out.Flush()) throw std::runtime_error("standard output cannot be written");
}
