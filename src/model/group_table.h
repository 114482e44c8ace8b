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
  std::int32_t leafCount;
  // Of a list group, by member in set order: whether every record, every
  // element at the path that the walk met, holds the member. Known once the
  // walk has ended; empty for other groups.
  std::vector<bool> inEveryRecord;
};

// Leaf records point at their member names; those stay in place when the
// table grows only because moving a set keeps its elements where they are.
static_assert(std::is_nothrow_move_constructible_v<LeafGroup>);

// Filled by the leaf filing, only ever appended to during a walk: a group's
// position is its identity for the run.
extern std::vector<LeafGroup> g_vecGroups;

// "/" before each element of the group's path: the parent of its members.
std::string PathText(const LeafGroup& group);
