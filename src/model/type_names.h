#pragma once

// Which groups are lists, and the struct type names of list groups.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "model/group_table.h"

// The name lower-cased, then its first byte raised if it is a to z.
std::string CapitalisedForm(std::string_view name);

// A list repeats: at least two leaves per member, or a chain that holds a
// plural pair such as items above item.
bool IsListGroup(const LeafGroup& group);

// The one character that follows a clashing name: '0' plus `count`, low 8 bits.
char RenameSuffix(std::int32_t count);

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
