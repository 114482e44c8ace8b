#include "model/member_names.h"

#include "model/name_forms.h"
#include "platform/utf8_text.h"

namespace {

std::string MemberKey(const std::string& member, std::int32_t groupIndex) {
  std::string key = Utf8LowerCase(member);
  key += RenameSuffix(groupIndex);
  return key;
}

}  // namespace

MemberNames::MemberNames(const std::vector<LeafGroup>& groups,
                         std::vector<std::int32_t>& renameCounts)
    : groups_(groups), renameCounts_(renameCounts) {
  for (std::size_t g = 0; g < groups.size(); ++g) {
    std::int32_t rank = 0;
    for (const std::string& member : groups[g].members) {
      const auto group = static_cast<std::int32_t>(g);
      membersByKey_[MemberKey(member, group)].push_back({group, rank++, &member});
    }
  }
}

std::string MemberNames::Lookup(const std::string& member, std::int32_t groupIndex) const {
  const auto found = names_.find(MemberKey(member, groupIndex));
  return found == names_.end() ? std::string() : found->second;
}

// Moves every member under `key` from its former name to `name`.
void MemberNames::Store(const std::string& key, const std::string& name) {
  auto [entry, added] = names_.try_emplace(key);
  const auto members = membersByKey_.find(key);
  if (members != membersByKey_.end()) {
    for (const Holder& holder : members->second) {
      if (!added) holders_[entry->second].erase(holder);
      holders_[name].insert(holder);
    }
  }
  entry->second = name;
}

// The first member of a group from `from` on, other than group `except`,
// whose lookup gives `name`; null when there is none.
const MemberNames::Holder* MemberNames::FirstHolder(const std::string& name, std::int32_t from,
                                                    std::int32_t except) const {
  const auto found = holders_.find(name);
  if (found == holders_.end()) return nullptr;
  for (auto it = found->second.lower_bound({from, -1, nullptr}); it != found->second.end(); ++it) {
    if (it->group != except) return &*it;
  }
  return nullptr;
}

std::int32_t& MemberNames::Count(std::int32_t group) {
  return renameCounts_[static_cast<std::size_t>(group)];
}

std::int32_t MemberNames::PrefixLevel(std::int32_t group) {
  return static_cast<std::int32_t>(groups_[static_cast<std::size_t>(group)].path.size()) -
         Count(group);
}

std::string MemberNames::Prefix(std::int32_t group, std::int32_t level) const {
  return CapitalisedForm(
      groups_[static_cast<std::size_t>(group)].path[static_cast<std::size_t>(level)]);
}

// Settles a clash between the candidate of group `g` and `other`, whose
// lookup gives the candidate's name: both sides move up a level.
void MemberNames::ResolveClash(std::string& candidate, std::int32_t g, const Holder& other) {
  const std::int32_t j = other.group;
  ++Count(j);
  ++Count(g);
  const std::int32_t k = PrefixLevel(j);
  if (k >= 0) Store(MemberKey(*other.member, j), Prefix(j, k) + candidate);
  const std::int32_t k2 = PrefixLevel(g);
  if (k2 >= 0) {
    candidate = Prefix(g, k2) + candidate;
  } else {
    candidate += RenameSuffix(Count(j));
  }
}

// Scans the other groups in table order, as the first clash in each group
// from there on changes the candidate; the index finds each such clash.
std::string MemberNames::Make(const std::string& member, std::int32_t groupIndex) {
  std::string candidate = Lookup(member, groupIndex);
  if (!candidate.empty()) return candidate;
  candidate = CapitalisedForm(member);
  for (std::int32_t from = 0;;) {
    const Holder* clash = FirstHolder(candidate, from, groupIndex);
    if (!clash) break;
    const Holder found = *clash;  // the clash moves names in the index
    ResolveClash(candidate, groupIndex, found);
    from = found.group + 1;
  }
  Store(MemberKey(member, groupIndex), candidate);
  return candidate;
}
