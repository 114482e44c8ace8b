#include "driver/leaf_dump.h"

#include <stdexcept>

#include "driver/output.h"
#include "intake/tree_walk.h"
#include "model/group_table.h"

void DumpLeaves() {
  std::vector<std::string> parentPaths;
  parentPaths.reserve(g_vecGroups.size());
  for (const LeafGroup& group : g_vecGroups) parentPaths.push_back(PathText(group));
  for (const LeafRecord& leaf : g_vecLeaves) {
    WriteLine({parentPaths[static_cast<std::size_t>(leaf.groupIndex)], "/", *leaf.member});
    WriteLine(leaf.value);
  }
  // Generated files follow only a dump that reached its reader.
  if (!FlushOutput()) throw std::runtime_error("standard output cannot be written");
}
