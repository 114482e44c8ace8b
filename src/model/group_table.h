#pragma once

// The leaves of the sample, grouped by the chain of elements above them.

#include <cstdint>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

struct LeafGroup {
  std::set<std::string> members;  // std::string orders by unsigned bytes
  std::vector<std::string> path;  // document element down to the members' parent
  std::string typeName;
  std::int32_t leafCount;
  std::int32_t renameCount;
};

// Leaf records point at their member names; those stay in place when the
// table grows only because moving a set keeps its elements where they are.
static_assert(std::is_nothrow_move_constructible_v<LeafGroup>);

// Only ever appended to: a group's position is its identity for the run.
extern std::vector<LeafGroup> g_vecGroups;

// "/" before each element of the group's path: the parent of its members.
std::string PathText(const LeafGroup& group);

// Files the leaf whose element-name stack is `stack` (the document element
// first, the member name last) and returns the position of its group.
std::int32_t FindOrAddGroup(const std::vector<std::string>& stack);

struct FiledLeaf {
  std::int32_t groupIndex;
  const std::string* member;  // in the group's members
};

// FindOrAddGroup, also telling where the group keeps the member's name.
FiledLeaf FileLeaf(const std::vector<std::string>& stack);
