// The indexed group, type-name and member-name lookups against literal scans
// of the table, on random tables full of clashes.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <unordered_map>

#include "model/group_table.h"
#include "model/list_classification.h"
#include "model/member_names.h"
#include "model/name_forms.h"
#include "model/type_names.h"
#include "platform/utf8_text.h"
#include "support/leaf_filing.h"

namespace {

using Stack = std::vector<std::string>;

// --- Literal scans, as the rules read -------------------------------------

std::int32_t LiteralFindOrAddGroup(std::vector<LeafGroup>& groups, const Stack& stack) {
  // The last entry is the member and the m entries before it are the path. The stack must not be
  // empty, or the subtraction would wrap around.
  const std::size_t m = stack.size() - 1;
  for (std::size_t i = 0; i < groups.size(); ++i) {
    LeafGroup& group = groups[i];
    // With m equal to 0 no group can match, so each leaf that is the document element itself opens
    // a new group.
    if (group.path.size() != m || m == 0) continue;
    // The comparison starts at the second entry, as the first is the document element. With m
    // equal to 1 the range is empty and equal at once: root/a and root/b share a group.
    if (!std::equal(stack.begin() + 1, stack.begin() + m, group.path.begin() + 1)) continue;
    ++group.leafCount;
    group.members.insert(stack[m]);
    return static_cast<std::int32_t>(i);
  }
  // The initialisers follow the field order of LeafGroup: members, path, leafCount, then a field
  // that starts out empty.
  groups.push_back({{stack[m]}, {stack.begin(), stack.begin() + m}, 1, {}});
  return static_cast<std::int32_t>(groups.size() - 1);
}

// The names and counters that the literal scans hand out, by group index.
struct LiteralNames {
  std::vector<std::string> typeNames;
  std::vector<std::int32_t> renameCounts;
};

// Only the first group with the same name counts, and the suffix comes from that group's counter:
// item, item, Item give Item, Item1, Item2 and leave the first counter at 2. After the break the
// suffixed name is not compared again. Groups still without a name hold an empty string. The path
// must not be empty, since its last entry is read.
void LiteralMakeTypeName(const std::vector<LeafGroup>& groups, LiteralNames& made,
                         std::size_t index) {
  std::string candidate = CapitalisedForm(groups[index].path.back());
  for (std::size_t j = 0; j < groups.size(); ++j) {
    if (j == index || made.typeNames[j] != candidate) continue;
    candidate += RenameSuffix(++made.renameCounts[j]);
    break;
  }
  made.typeNames[index] = candidate;
}

struct LiteralMemberNames {
  const std::vector<LeafGroup>& groups;
  // Refers to the counters that the type names have already raised, so the vector must outlive
  // this object.
  std::vector<std::int32_t>& renameCounts;
  std::unordered_map<std::string, std::string> names;

  // The group index goes in as a single byte that wraps, so groups 256 apart share keys.
  // Lower-casing makes members of one group that differ only in case share a key as well.
  static std::string Key(const std::string& member, std::int32_t g) {
    return Utf8LowerCase(member) + RenameSuffix(g);
  }
  // An empty string means that no name is stored; the search adds no entry.
  std::string Lookup(const std::string& member, std::int32_t g) const {
    const auto found = names.find(Key(member, g));
    return found == names.end() ? "" : found->second;
  }
  // A stored name is returned at once, with no counter touched. Otherwise the candidate is held
  // against the names of every other group in turn, and a clash changes both sides. With x under
  // config/a and config/b, the second call finds X taken, raises both counters to 1, renames the
  // first to AX and stores BX.
  std::string Make(const std::string& member, std::int32_t g) {
    std::string candidate = Lookup(member, g);
    if (!candidate.empty()) return candidate;
    candidate = CapitalisedForm(member);
    for (std::int32_t j = 0; j < static_cast<std::int32_t>(groups.size()); ++j) {
      if (j == g) continue;
      const LeafGroup& other = groups[static_cast<std::size_t>(j)];
      const LeafGroup& own = groups[static_cast<std::size_t>(g)];
      std::int32_t& otherCount = renameCounts[static_cast<std::size_t>(j)];
      std::int32_t& ownCount = renameCounts[static_cast<std::size_t>(g)];
      for (const std::string& m : other.members) {
        if (Lookup(m, j) != candidate) continue;
        ++otherCount;
        ++ownCount;
        // The counter walks up the path: the first clash takes the last entry, the next the one
        // above it. Once k is below 0 the path is used up, and the other group's name stays as it
        // is.
        const auto k = static_cast<std::int32_t>(other.path.size()) - otherCount;
        // Must run before the candidate gets its own prefix, because both new names are built from
        // the name that clashed.
        if (k >= 0) names[Key(m, j)] = CapitalisedForm(other.path[k]) + candidate;
        const auto k2 = static_cast<std::int32_t>(own.path.size()) - ownCount;
        if (k2 >= 0) {
          candidate = CapitalisedForm(own.path[k2]) + candidate;
        } else {
          // The suffix comes from the other group's counter, not from this group's own.
          candidate += RenameSuffix(otherCount);
        }
        // At most one clash per group is handled. The scan goes on with the changed candidate, and
        // groups already passed are not looked at again.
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
  // Both bounds are inclusive, hence the size less one.
  std::uniform_int_distribution<std::size_t> pick(0, std::size(kNames) - 1);
  std::uniform_int_distribution<int> depth(0, 4);
  std::vector<Stack> leaves;
  for (std::size_t i = 0; i < count; ++i) {
    Stack stack{"root"};
    // Gives either no further entry or one to five, so a stack is one to six entries long.
    const int extra = random() % 10 == 0 ? 0 : depth(random) + 1;
    for (int d = 0; d < extra; ++d) stack.push_back(kNames[pick(random)]);
    leaves.push_back(stack);
  }
  return leaves;
}

class NameIndexTest : public testing::TestWithParam<unsigned> {};

// The parameter is both the seed and the scale: seeds 1 to 8 give 900 to 5800 leaves. A failing
// seed gives the same table again with the same standard library.
TEST_P(NameIndexTest, IndexedNamingMatchesLiteralScans) {
  std::mt19937 random(GetParam());
  // Up to several thousand leaves: more than 256 groups, so member keys repeat.
  const std::vector<Stack> leaves = RandomLeaves(random, 200 + GetParam() * 700);

  std::vector<LeafGroup> expected;
  std::vector<std::int32_t> expectedPositions;
  for (const Stack& stack : leaves)
    expectedPositions.push_back(LiteralFindOrAddGroup(expected, stack));
  // The tables must agree before any naming, because the loops below use one index for both and
  // decide by the expected table which groups are lists.
  ASSERT_EQ(FileLeaves(leaves), expectedPositions);
  ASSERT_EQ(g_vecGroups.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    ASSERT_EQ(g_vecGroups[i].path, expected[i].path);
    ASSERT_EQ(g_vecGroups[i].members, expected[i].members);
    ASSERT_EQ(g_vecGroups[i].leafCount, expected[i].leafCount);
  }

  // The naming step's order: list groups get type names, then members of
  // the others get entry names, with counters that both share.
  LiteralNames literalNames{std::vector<std::string>(expected.size()),
                            std::vector<std::int32_t>(expected.size(), 0)};
  // Separate from the literal counters, so that the two sides can be compared at the end.
  std::vector<std::int32_t> renameCounts(g_vecGroups.size(), 0);
  TypeNames typeNames(renameCounts);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (!IsListGroup(expected[i])) continue;
    LiteralMakeTypeName(expected, literalNames, i);
    ASSERT_EQ(typeNames.Make(g_vecGroups[i], static_cast<std::int32_t>(i)),
              literalNames.typeNames[i])
        << "group " << i;
  }
  // Built on the counters as the type names left them. They matter here too: with more than 256
  // groups, a lookup for a list group can find a name stored under the shared key and raise that
  // group's counter again.
  MemberNames memberNames(g_vecGroups, renameCounts);
  LiteralMemberNames literal{expected, literalNames.renameCounts, {}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    if (IsListGroup(expected[i])) continue;
    for (const std::string& member : expected[i].members) {
      const auto index = static_cast<std::int32_t>(i);
      ASSERT_EQ(memberNames.Make(member, index), literal.Make(member, index))
          << member << " of group " << i;
    }
  }
  // Make's results alone are not enough, since a later clash can rename a member that was returned
  // earlier. Comparing the whole maps covers those renames.
  EXPECT_EQ(memberNames.ByKey(), literal.names);
  EXPECT_EQ(renameCounts, literalNames.renameCounts);
}

INSTANTIATE_TEST_SUITE_P(Seeds, NameIndexTest, testing::Range(1u, 9u));

}  // namespace
