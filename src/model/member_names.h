#pragma once

// The enumeration entry names of the members of non-list groups. A name that
// clashes with one handed out before gets a prefix from an ancestor's name,
// on both sides of the clash, or a suffix when the ancestors run out.

#include <cstdint>
#include <string>
#include <string_view>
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
  // which the type names share. The groups must stay as they are while the
  // names are made and read.
  MemberNames(const std::vector<LeafGroup>& groups, std::vector<std::int32_t>& renameCounts);

  // Chooses, stores and returns the member's name; a member named before
  // keeps its name. Members are named groups in table order, members in set
  // order; a later clash renames the other side too, so names are read with
  // Lookup once all are made.
  const std::string& Make(const std::string& member, std::int32_t groupIndex);

  // The name stored for the member, or the empty text; valid until the next Make.
  const std::string& Lookup(const std::string& member, std::int32_t groupIndex) const;

  // Every stored name by its member key.
  NamesByKey ByKey() const;

 private:
  // A member of some group, ordered as a scan of the table visits members:
  // groups in table order, members in set order.
  struct Holder {
    std::int32_t group;
    std::int32_t rank;  // position in the group's set order
    std::int32_t key;   // in keys_
    bool operator<(const Holder& other) const {
      return group != other.group ? group < other.group : rank < other.rank;
    }
  };

  // A member key: the members under it, and the name they share once stored.
  struct Key {
    std::int32_t lowered;  // in lowered_
    char suffix;
    std::vector<Holder> members;  // in scan order
    bool named = false;
    std::string name;
  };

  std::int32_t LoweredId(std::string_view member) const;
  std::int32_t AddLowered(std::string_view member);
  std::int32_t FindKey(std::int32_t lowered, std::int32_t groupIndex) const;
  std::int32_t AddKey(std::int32_t lowered, std::int32_t groupIndex);
  void Store(std::int32_t key, std::string name);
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
  // Thousands of groups share a few member names: each text is lowered once,
  // and a key is a number, found by the lowered name's number and the group.
  std::unordered_map<std::string_view, std::int32_t> loweredOfText_;  // texts in the groups
  std::unordered_map<std::string, std::int32_t> loweredIds_;
  std::vector<const std::string*> lowered_;                 // by lowered id, in loweredIds_
  std::unordered_map<std::uint64_t, std::int32_t> keyIds_;  // lowered id and suffix
  std::vector<Key> keys_;
  // The keys with members whose lookup gives the name: a stored name moves
  // every member under its key at once.
  std::unordered_map<std::string, std::vector<std::int32_t>> keysByName_;
};
