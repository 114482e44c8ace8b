#pragma once

// The enumeration entry names of the members of non-list groups. A name that
// clashes with one handed out before gets a prefix from an ancestor's name,
// on both sides of the clash, or a suffix when the ancestors run out.

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/group_table.h"

class MemberNames {
 public:
  // Member key: the lower-cased member name followed by one character, '0'
  // plus the group index modulo 256. Groups 256 apart share keys.
  using NamesByKey = std::unordered_map<std::string, std::string>;

  // Indexes the members of `groups` by key, so that naming finds clashes
  // without scanning the table. `renameCounts` holds a counter per group,
  // which the type names share.
  MemberNames(const std::vector<LeafGroup>& groups, std::vector<std::int32_t>& renameCounts);

  // Chooses, stores and returns the member's name; a member named before
  // keeps its name. Members are named groups in table order, members in set
  // order; a later clash renames the other side too, so names are read with
  // Lookup once all are made.
  std::string Make(const std::string& member, std::int32_t groupIndex);

  // The name stored for the member, or the empty text.
  std::string Lookup(const std::string& member, std::int32_t groupIndex) const;

  const NamesByKey& ByKey() const { return names_; }

 private:
  // A member of some group, ordered as a scan of the table visits members:
  // groups in table order, members in set order.
  struct Holder {
    std::int32_t group;
    std::int32_t rank;  // position in the group's set order
    const std::string* member;
    bool operator<(const Holder& other) const {
      return group != other.group ? group < other.group : rank < other.rank;
    }
  };

  void Store(const std::string& key, const std::string& name);
  const Holder* FirstHolder(const std::string& name, std::int32_t from, std::int32_t except) const;
  void ResolveClash(std::string& candidate, std::int32_t g, const Holder& other);
  std::int32_t& Count(std::int32_t group);
  // The path component that a group's next prefix comes from: the parent at
  // the first clash, the grandparent at the second, and so on; -1 past the top.
  std::int32_t PrefixLevel(std::int32_t group);
  // The element name at `level` of the group's path, capitalised.
  std::string Prefix(std::int32_t group, std::int32_t level) const;

  const std::vector<LeafGroup>& groups_;
  std::vector<std::int32_t>& renameCounts_;
  NamesByKey names_;
  // Members of several groups can share a key (groups 256 apart, names that
  // differ only in case), so a stored name reaches every member under its key.
  std::unordered_map<std::string, std::vector<Holder>> membersByKey_;
  std::unordered_map<std::string, std::set<Holder>> holders_;  // by the name their lookup gives
};
