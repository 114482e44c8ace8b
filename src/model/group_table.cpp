#include "model/group_table.h"

#include <algorithm>

std::vector<LeafGroup> g_vecGroups;

namespace {

// Entry 0 is the document element in every stack, so it is never compared.
// A chain of one entry matches any group of that length; none of length 0.
bool MatchesChain(const LeafGroup& group, const std::vector<std::string>& stack,
                  std::size_t chainLength) {
  if (group.path.size() != chainLength || chainLength == 0) return false;
  return std::equal(stack.begin() + 1, stack.begin() + chainLength, group.path.begin() + 1);
}

}  // namespace

std::int32_t FindOrAddGroup(const std::vector<std::string>& stack) {
  const std::size_t chainLength = stack.size() - 1;
  const std::string& member = stack.back();
  for (std::size_t index = 0; index < g_vecGroups.size(); ++index) {
    LeafGroup& group = g_vecGroups[index];
    if (MatchesChain(group, stack, chainLength)) {
      ++group.leafCount;
      group.members.insert(member);
      return static_cast<std::int32_t>(index);
    }
  }
  g_vecGroups.push_back(
      LeafGroup{{member}, {stack.begin(), stack.begin() + chainLength}, std::string(), 1, 0});
  return static_cast<std::int32_t>(g_vecGroups.size() - 1);
}
