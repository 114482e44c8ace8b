#include "driver/leaf_dump.h"

#include <stdexcept>

#include "driver/output.h"
#include "intake/tree_walk.h"
#include "model/group_table.h"

void DumpLeaves(StandardOutput& out) {
  std::vector<std::string> parentPaths;
  parentPaths.reserve(g_vecGroups.size());
  for (const LeafGroup& group : g_vecGroups) parentPaths.push_back(PathText(group));
  // The values lie scattered through the document, and this is the first
  // read of each: ask for them a few leaves ahead.
  auto ahead = g_vecLeaves.begin();
  for (int i = 0; i < 8 && ahead != g_vecLeaves.end(); ++i) ++ahead;
  for (const LeafRecord& leaf : g_vecLeaves) {
    if (ahead != g_vecLeaves.end()) __builtin_prefetch((ahead++)->value);
    out.WriteLine({parentPaths[static_cast<std::size_t>(leaf.groupIndex)], "/", *leaf.member});
    out.WriteLine(leaf.value);
  }
  // Generated files follow only a dump that reached its reader.
  if (!out.Flush()) throw std::runtime_error("standard output cannot be written");
}
