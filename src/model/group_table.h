#pragma once

// The leaves of the sample, grouped by the chain of elements above them.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

struct LeafGroup {
  std::set<std::string> members;  // std::string orders by unsigned bytes
  std::vector<std::string> path;  // document element down to the members' parent
  std::string typeName;
  std::int32_t leafCount;
  std::int32_t renameCount;
};

// Only ever appended to: a group's position is its identity for the run.
extern std::vector<LeafGroup> g_vecGroups;

// Files the leaf whose element-name stack is `stack` (the document element
// first, the member name last) and returns the position of its group.
std::int32_t FindOrAddGroup(const std::vector<std::string>& stack);
