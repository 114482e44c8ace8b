#include "model/member_names.h"

#include <set>
#include <unordered_map>
#include <vector>

#include "model/group_table.h"
#include "model/type_names.h"
#include "platform/codepage_text.h"

std::unordered_map<std::string, std::string> g_mapMemberNames;

namespace {

std::string MemberKey(const std::string& member, std::int32_t groupIndex) {
  std::string key = LowerCase(member);
  key += RenameSuffix(groupIndex);
  return key;
}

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

// For each name handed out, the members whose lookup gives it. Members of
// several groups can share a key (groups 256 apart, names that differ only
// in case), so a stored name reaches every member under its key.
class MemberNameIndex {
 public:
  void Build() {
    membersByKey_.clear();
    holders_.clear();
    for (std::size_t g = 0; g < g_vecGroups.size(); ++g) {
      std::int32_t rank = 0;
      for (const std::string& member : g_vecGroups[g].members) {
        const auto group = static_cast<std::int32_t>(g);
        membersByKey_[MemberKey(member, group)].push_back({group, rank++, &member});
      }
    }
    for (const auto& [key, name] : g_mapMemberNames) Move(key, nullptr, name);
    built_ = true;
  }

  // The first member of a group from `from` on, other than group `except`,
  // whose lookup gives `name`; null when there is none.
  const Holder* First(const std::string& name, std::int32_t from, std::int32_t except) {
    if (!built_) Build();
    const auto found = holders_.find(name);
    if (found == holders_.end()) return nullptr;
    for (auto it = found->second.lower_bound({from, -1, nullptr}); it != found->second.end();
         ++it) {
      if (it->group != except) return &*it;
    }
    return nullptr;
  }

  // The name under `key` changes from `before` (null: none) to `after`.
  void Move(const std::string& key, const std::string* before, const std::string& after) {
    const auto members = membersByKey_.find(key);
    if (members == membersByKey_.end()) return;
    for (const Holder& holder : members->second) {
      if (before) holders_[*before].erase(holder);
      holders_[after].insert(holder);
    }
  }

  bool IsBuilt() const { return built_; }

 private:
  std::unordered_map<std::string, std::vector<Holder>> membersByKey_;
  std::unordered_map<std::string, std::set<Holder>> holders_;
  bool built_ = false;
};

MemberNameIndex g_memberNameIndex;

// The path component that a group's next prefix comes from: the parent at
// the first clash, the grandparent at the second, and so on; -1 past the top.
std::int32_t PrefixLevel(const LeafGroup& group) {
  return static_cast<std::int32_t>(group.path.size()) - group.renameCount;
}

// Settles a clash between the candidate of group `g` and `otherMember` of
// group `j`, which holds the candidate's name: both sides move up a level.
void ResolveClash(std::string& candidate, std::int32_t g, const std::string& otherMember,
                  std::int32_t j) {
  LeafGroup& other = g_vecGroups[static_cast<std::size_t>(j)];
  LeafGroup& own = g_vecGroups[static_cast<std::size_t>(g)];
  ++other.renameCount;
  ++own.renameCount;
  const std::int32_t k = PrefixLevel(other);
  if (k >= 0) {
    StoreMemberName(otherMember, j,
                    CapitalisedForm(other.path[static_cast<std::size_t>(k)]) + candidate);
  }
  const std::int32_t k2 = PrefixLevel(own);
  if (k2 >= 0) {
    candidate = CapitalisedForm(own.path[static_cast<std::size_t>(k2)]) + candidate;
  } else {
    candidate += RenameSuffix(other.renameCount);
  }
}

}  // namespace

void IndexMemberNames() { g_memberNameIndex.Build(); }

std::string LookupMemberName(const std::string& member, std::int32_t groupIndex) {
  const auto found = g_mapMemberNames.find(MemberKey(member, groupIndex));
  return found == g_mapMemberNames.end() ? std::string() : found->second;
}

std::string StoreMemberName(const std::string& member, std::int32_t groupIndex,
                            const std::string& name) {
  const std::string key = MemberKey(member, groupIndex);
  auto [entry, added] = g_mapMemberNames.try_emplace(key);
  if (g_memberNameIndex.IsBuilt())
    g_memberNameIndex.Move(key, added ? nullptr : &entry->second, name);
  entry->second = name;
  return name;
}

// Scans the other groups in table order, as the first clash in each group
// from there on changes the candidate; the index finds each such clash.
std::string MakeMemberName(const std::string& member, std::int32_t groupIndex) {
  std::string candidate = LookupMemberName(member, groupIndex);
  if (!candidate.empty()) return candidate;
  candidate = CapitalisedForm(member);
  for (std::int32_t from = 0;;) {
    const Holder* clash = g_memberNameIndex.First(candidate, from, groupIndex);
    if (!clash) break;
    const Holder found = *clash;  // the clash moves names in the index
    ResolveClash(candidate, groupIndex, *found.member, found.group);
    from = found.group + 1;
  }
  return StoreMemberName(member, groupIndex, candidate);
}
