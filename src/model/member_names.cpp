/*
 * Makes names for members and, when two groups clash over one, puts capitalised names from their
 * paths in front. The constructor registers each member under a key, made of its lowered form and
 * its group's suffix, and Make settles one name per key. An index from names to keys finds the
 * clashes without a pass over the groups. A later Make can rename what an earlier one returned, so
 * final names are read through Lookup after the last Make, and the order of the calls affects
 * them.
 */
#include "model/member_names.h"

#include <algorithm>

#include "model/name_forms.h"
#include "platform/utf8_text.h"

namespace {

// Lowered id 3 with suffix byte 65 gives 3 * 256 + 65 = 833. Without the cast to unsigned char, a
// negative suffix would set the bits of the id as well.
std::uint64_t KeyCode(std::int32_t lowered, std::int32_t groupIndex) {
  return static_cast<std::uint64_t>(lowered) << 8 |
         static_cast<unsigned char>(RenameSuffix(groupIndex));
}

const std::string kNoName;

}  // namespace

MemberNames::MemberNames(const std::vector<LeafGroup>& groups,
                         std::vector<std::int32_t>& renameCounts)
    : groups_(groups), renameCounts_(renameCounts) {
  for (std::size_t g = 0; g < groups.size(); ++g) {
    std::int32_t rank = 0;
    const auto group = static_cast<std::int32_t>(g);
    for (const std::string& member : groups[g].members) {
      auto cached = loweredOfText_.find(member);
      if (cached == loweredOfText_.end())
        cached = loweredOfText_.emplace(member, AddLowered(member)).first;
      const std::int32_t key = AddKey(cached->second, group);
      // Groups and ranks only rise here, which leaves the members of each key sorted for the
      // binary search in FirstHolder. Members of a group that differ only in case, such as ID and
      // id, share a key and so a name.
      keys_[static_cast<std::size_t>(key)].members.push_back({group, rank++, key});
    }
  }
}

// The number of the member's lowered form, or -1 when no key has it.
std::int32_t MemberNames::LoweredId(std::string_view member) const {
  const auto cached = loweredOfText_.find(member);
  if (cached != loweredOfText_.end()) return cached->second;
  const auto found = loweredIds_.find(Utf8LowerCase(member));
  return found == loweredIds_.end() ? -1 : found->second;
}

std::int32_t MemberNames::AddLowered(std::string_view member) {
  const std::int32_t known = LoweredId(member);
  if (known >= 0) return known;
  const auto added =
      loweredIds_.emplace(Utf8LowerCase(member), static_cast<std::int32_t>(lowered_.size())).first;
  lowered_.push_back(&added->first);
  return added->second;
}

std::int32_t MemberNames::FindKey(std::int32_t lowered, std::int32_t groupIndex) const {
  if (lowered < 0) return -1;
  const auto found = keyIds_.find(KeyCode(lowered, groupIndex));
  return found == keyIds_.end() ? -1 : found->second;
}

std::int32_t MemberNames::AddKey(std::int32_t lowered, std::int32_t groupIndex) {
  const auto added =
      keyIds_.try_emplace(KeyCode(lowered, groupIndex), static_cast<std::int32_t>(keys_.size()));
  if (added.second) keys_.push_back({lowered, RenameSuffix(groupIndex), {}, false, {}});
  return added.first->second;
}

const std::string& MemberNames::Lookup(const std::string& member, std::int32_t groupIndex) const {
  const std::int32_t key = FindKey(LoweredId(member), groupIndex);
  return key < 0 ? kNoName : keys_[static_cast<std::size_t>(key)].name;
}

MemberNames::NamesByKey MemberNames::ByKey() const {
  NamesByKey names;
  for (const Key& key : keys_) {
    if (key.named)
      names.emplace(*lowered_[static_cast<std::size_t>(key.lowered)] + key.suffix, key.name);
  }
  return names;
}

// Moves every member under `key` from its former name to `name`.
void MemberNames::Store(std::int32_t key, std::string name) {
  Key& stored = keys_[static_cast<std::size_t>(key)];
  // A key that Make added for a name no registered member uses has no members, and stays out of
  // the index.
  if (!stored.members.empty()) {
    if (stored.named) {
      std::vector<std::int32_t>& former = keysByName_[stored.name];
      former.erase(std::find(former.begin(), former.end(), key));
    }
    keysByName_[name].push_back(key);
  }
  stored.name = std::move(name);
  stored.named = true;
}

// The first member of a group from `from` on, other than group `except`,
// whose lookup gives `name`; null when there is none.
const MemberNames::Holder* MemberNames::FirstHolder(const std::string& name, std::int32_t from,
                                                    std::int32_t except) const {
  const auto found = keysByName_.find(name);
  if (found == keysByName_.end()) return nullptr;
  const Holder* first = nullptr;
  for (const std::int32_t key : found->second) {
    const std::vector<Holder>& members = keys_[static_cast<std::size_t>(key)].members;
    // Rank -1 lies below the real ranks, so the search lands on the first member in group `from`
    // or later. With members in groups 1, 4 and 7, `from` 3 and `except` 4, the loop below moves
    // on to 7.
    auto it = std::lower_bound(members.begin(), members.end(), Holder{from, -1, -1});
    while (it != members.end() && it->group == except) ++it;
    if (it != members.end() && (!first || *it < *first)) first = &*it;
  }
  return first;
}

std::int32_t& MemberNames::Count(std::int32_t group) {
  return renameCounts_[static_cast<std::size_t>(group)];
}

std::int32_t MemberNames::PrefixLevel(std::int32_t group) {
  // For a path of three names, a count of 1 gives level 2, the last name; further renames give 1,
  // 0 and then -1, when no name is left to put in front.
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
  // Stored while the candidate is still the name that both sides share; changed first, it would
  // bring this group's prefix into the other side's name.
  if (k >= 0) Store(other.key, Prefix(j, k) + candidate);
  const std::int32_t k2 = PrefixLevel(g);
  if (k2 >= 0) {
    candidate = Prefix(g, k2) + candidate;
  } else {
    candidate += RenameSuffix(Count(j));
  }
}

// Scans the other groups in table order, as the first clash in each group
// from there on changes the candidate; the index finds each such clash.
const std::string& MemberNames::Make(const std::string& member, std::int32_t groupIndex) {
  const std::int32_t key = AddKey(AddLowered(member), groupIndex);
  const std::string& stored = keys_[static_cast<std::size_t>(key)].name;
  // A key already named, by an earlier call or a member that shares it, keeps its name and raises
  // no count.
  if (!stored.empty()) return stored;
  std::string candidate = CapitalisedForm(member);
  for (std::int32_t from = 0;;) {
    const Holder* clash = FirstHolder(candidate, from, groupIndex);
    if (!clash) break;
    const Holder found = *clash;  // the clash moves names in the index
    ResolveClash(candidate, groupIndex, found);
    // Moving only forward ends the loop after at most one clash per group.
    from = found.group + 1;
  }
  Store(key, std::move(candidate));
  return keys_[static_cast<std::size_t>(key)].name;
}
