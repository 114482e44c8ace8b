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
};

// Leaf records point at their member names; those stay in place when the
// table grows only because moving a set keeps its elements where they are.
static_assert(std::is_nothrow_move_constructible_v<LeafGroup>);

// Only ever appended to, by FileLeaf: a group's position is its identity for
// the run. Emptied only by ClearGroups, as the chains point into it.
extern std::vector<LeafGroup> g_vecGroups;

// Empties the group table and forgets the chains numbered for it.
void ClearGroups();

// "/" before each element of the group's path: the parent of its members.
std::string PathText(const LeafGroup& group);

struct FiledLeaf {
  std::int32_t groupIndex;
  const std::string* member;  // in the group's members
};

// Chains of element names below the document element, numbered so that a
// walk can follow its stack one name at a time: 0 stands for the document
// element alone, ChainWithName(c, n) for chain c followed by n.
std::int32_t ChainWithName(std::int32_t chain, const std::string& name);

// Counts a node that the walk names at `chain`. The records of a list are
// the elements at its path.
void NoteElement(std::int32_t chain);

// Notes that the element at `parentChain` that the walk met last holds the
// member that ends `leafChain`.
void NoteMemberInRecord(std::int32_t parentChain, std::int32_t leafChain);

// Whether every element at the group's path that the walk met holds the
// member.
bool EveryRecordHolds(const LeafGroup& group, const std::string& member);

// Files the leaf whose element-name stack is `stack` (the document element
// first, the member name last): tells the position of its group and where
// the group keeps the member's name. The walk gives the numbers of the
// leaf's parent chain (stack entries 1 to n-2) and of its own (entries 1 to
// n-1), so that filing costs the same at any depth.
FiledLeaf FileLeaf(const std::vector<std::string>& stack, std::int32_t parentChain,
                   std::int32_t leafChain);
