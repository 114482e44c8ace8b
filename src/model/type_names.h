#pragma once

// The struct type names of list groups.

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/group_table.h"

// The type names handed out so far, indexed by name, so that naming a group
// finds the first other group with its name without scanning the table.
class TypeNames {
 public:
  // `renameCounts` holds a counter per group, which the member names share.
  explicit TypeNames(std::vector<std::int32_t>& renameCounts) : renameCounts_(renameCounts) {}

  // Names the list group at `index`, once, after the last element of its
  // path and returns the name. A name that another group holds gets a
  // one-character suffix counted by the first such group's counter.
  std::string Make(const LeafGroup& group, std::int32_t index);

 private:
  std::vector<std::int32_t>& renameCounts_;
  std::unordered_map<std::string, std::set<std::int32_t>> holders_;  // groups in table order
};
