#include "model/member_names.h"

#include "model/group_table.h"
#include "model/type_names.h"
#include "platform/codepage_text.h"

std::map<std::string, std::string> g_mapMemberNames;

namespace {

std::string MemberKey(const std::string& member, std::int32_t groupIndex) {
  std::string key = LowerCase(member);
  key += RenameSuffix(groupIndex);
  return key;
}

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

std::string LookupMemberName(const std::string& member, std::int32_t groupIndex) {
  const auto found = g_mapMemberNames.find(MemberKey(member, groupIndex));
  return found == g_mapMemberNames.end() ? std::string() : found->second;
}

std::string StoreMemberName(const std::string& member, std::int32_t groupIndex,
                            const std::string& name) {
  g_mapMemberNames[MemberKey(member, groupIndex)] = name;
  return name;
}

std::string MakeMemberName(const std::string& member, std::int32_t groupIndex) {
  std::string candidate = LookupMemberName(member, groupIndex);
  if (!candidate.empty()) return candidate;
  candidate = CapitalisedForm(member);
  const auto groupCount = static_cast<std::int32_t>(g_vecGroups.size());
  for (std::int32_t j = 0; j < groupCount; ++j) {
    if (j == groupIndex) continue;
    for (const std::string& otherMember : g_vecGroups[static_cast<std::size_t>(j)].members) {
      if (LookupMemberName(otherMember, j) == candidate) {
        ResolveClash(candidate, groupIndex, otherMember, j);
        break;
      }
    }
  }
  return StoreMemberName(member, groupIndex, candidate);
}
