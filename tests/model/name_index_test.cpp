// The indexed group, type-name and member-name lookups against literal scans
// of the table, on random tables full of clashes.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_map>

#include "model/group_table.h"
#include "model/member_names.h"
#include "model/type_names.h"
#include "platform/codepage_text.h"
#include "support/leaf_filing.h"

namespace {

using Stack = std::vector<std::string>;

// --- Literal scans, as the rules read -------------------------------------

std::int32_t LiteralFindOrAddGroup(std::vector<LeafGroup>& groups, const Stack& stack) {
  const std::size_t m = stack.size() - 1;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    LeafGroup& group = groups[i];
    if (group.path.size() != m || m == 0) continue;
    if (!std::equal(stack.begin() + 1, stack.begin() + m, group.path.begin() + 1)) continue;
    ++group.leafCount;
    group.members.insert(stack[m]);
    return static_cast<std::int32_t>(i);
  }
  groups.push_back({{stack[m]}, {stack.begin(), stack.begin() + m}, "", 1, 0});
  return static_cast<std::int32_t>(groups.size() - 1);
}

void LiteralMakeTypeName(std::vector<LeafGroup>& groups, std::size_t index) {
  std::string candidate = CapitalisedForm(groups[index].path.back());
  for (std::size_t j = 0; j < groups.size(); ++j) {
    if (j == index || groups[j].typeName != candidate) continue;
    candidate += RenameSuffix(++groups[j].renameCount);
    break;
  }
  groups[index].typeName = candidate;
}

struct LiteralMemberNames {
  std::vector<LeafGroup>& groups;
  std::unordered_map<std::string, std::string> names;

  static std::string Key(const std::string& member, std::int32_t g) {
    return LowerCase(member) + RenameSuffix(g);
  }
  std::string Lookup(const std::string& member, std::int32_t g) const {
    const auto found = names.find(Key(member, g));
    return found == names.end() ? "" : found->second;
  }
  std::string Make(const std::string& member, std::int32_t g) {
    std::string candidate = Lookup(member, g);
    if (!candidate.empty()) return candidate;
    candidate = CapitalisedForm(member);
    for (std::int32_t j = 0; j < static_cast<std::int32_t>(groups.size()); ++j) {
      if (j == g) continue;
      LeafGroup& other = groups[static_cast<std::size_t>(j)];
      LeafGroup& own = groups[static_cast<std::size_t>(g)];
      for (const std::string& m : other.members) {
        if (Lookup(m, j) != candidate) continue;
        ++other.renameCount;
        ++own.renameCount;
        const auto k = static_cast<std::int32_t>(other.path.size()) - other.renameCount;
        if (k >= 0) names[Key(m, j)] = CapitalisedForm(other.path[k]) + candidate;
        const auto k2 = static_cast<std::int32_t>(own.path.size()) - own.renameCount;
        if (k2 >= 0) {
          candidate = CapitalisedForm(own.path[k2]) + candidate;
        } else {
          candidate += RenameSuffix(other.renameCount);
        }
        break;
      }
    }
    names[Key(member, g)] = candidate;
    return candidate;
  }
};

// --- Random tables ---------------------------------------------------------

// Few distinct names, in two cases, so that chains, type names and member
// names clash often; about one stack in ten is the document element alone.
std::vector<Stack> RandomLeaves(std::mt19937& random, std::size_t count) {
  static const char* const kNames[] = {"item", "Item", "items", "name",  "NAME", "port",
                                       "a",    "b",    "box",   "boxes", "s",    "x"};
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kNames) - 1);
  std::uniform_int_distribution<int> depth(0, 4);
  std::vector<Stack> leaves;
  for (std::size_t i = 0; i < count; ++i) {
    Stack stack{"root"};
    const int extra = random() % 10 == 0 ? 0 : depth(random) + 1;
    for (int d = 0; d < extra; ++d) stack.push_back(kNames[pick(random)]);
    leaves.push_back(stack);
  }
  return leaves;
}

std::vector<std::int32_t> Counters(const std::vector<LeafGroup>& groups) {
  std::vector<std::int32_t> counters;
  for (const LeafGroup& group : groups) counters.push_back(group.renameCount);
  return counters;
}

class NameIndexTest : public testing::TestWithParam<unsigned> {};

TEST_P(NameIndexTest, IndexedNamingMatchesLiteralScans) {
  std::mt19937 random(GetParam());
  // Up to several thousand leaves: more than 256 groups, so member keys repeat.
  const std::vector<Stack> leaves = RandomLeaves(random, 200 + GetParam() * 700);

  std::vector<LeafGroup> expected;
  std::vector<std::int32_t> expectedPositions;
  for (const Stack& stack : leaves)
    expectedPositions.push_back(LiteralFindOrAddGroup(expected, stack));
  ASSERT_EQ(FileLeaves(leaves), expectedPositions);
  ASSERT_EQ(g_vecGroups.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(g_vecGroups[i].path, expected[i].path);
    ASSERT_EQ(g_vecGroups[i].members, expected[i].members);
    ASSERT_EQ(g_vecGroups[i].leafCount, expected[i].leafCount);
  }

  // The header writer's order: list groups get type names, then members of
  // the others get entry names.
  IndexTypeNames();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (!IsListGroup(expected[i])) continue;
    LiteralMakeTypeName(expected, i);
    MakeTypeName(g_vecGroups[i], static_cast<std::int32_t>(i));
    ASSERT_EQ(g_vecGroups[i].typeName, expected[i].typeName) << "group " << i;
  }
  g_mapMemberNames.clear();
  IndexMemberNames();
  LiteralMemberNames literal{expected, {}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (IsListGroup(expected[i])) continue;
    for (const std::string& member : expected[i].members) {
      const auto index = static_cast<std::int32_t>(i);
      ASSERT_EQ(MakeMemberName(member, index), literal.Make(member, index))
          << member << " of group " << i;
    }
  }
  EXPECT_EQ(g_mapMemberNames, literal.names);
  EXPECT_EQ(Counters(g_vecGroups), Counters(expected));
}

INSTANTIATE_TEST_SUITE_P(Seeds, NameIndexTest, testing::Range(1u, 9u));

}  // namespace
