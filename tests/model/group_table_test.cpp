/*
 * Files leaves by their stack of element names and checks the groups that result. The last name of
 * a stack becomes a member, and the names before it form the path of the group. FileLeaves returns
 * one group index for each stack and fills g_vecGroups, which the tests then read. The last test
 * goes one level lower and checks the numbers that ChainWithName gives to a parent chain extended
 * by a name.
 */
#include "model/group_table.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>

#include "support/leaf_filing.h"

namespace {

using Stack = std::vector<std::string>;

// The state of one group after all stacks are filed. A repeated name appears once in `members` but
// adds to `leafCount` each time, so a, b, a gives two members and three leaves.
struct ExpectedGroup {
  std::vector<std::string> path;
  std::set<std::string> members;
  std::int32_t leafCount;
};

// `results` holds one group index for each stack, and `groups` lists the groups in the order in
// which they were opened.
struct GroupCase {
  const char* name;
  std::vector<Stack> stacks;
  std::vector<std::int32_t> results;
  std::vector<ExpectedGroup> groups;
};

// Names the case in a failure message.
void PrintTo(const GroupCase& c, std::ostream* out) { *out << c.name; }

class GroupTableTest : public testing::TestWithParam<GroupCase> {};

TEST_P(GroupTableTest, FilesEveryLeafIntoItsGroup) {
  const GroupCase& c = GetParam();
  // Must run before the checks below, because it fills the table they read.
  EXPECT_EQ(FileLeaves(c.stacks), c.results);
  // Stops the test on a wrong count, since the loop would otherwise index past the end of the
  // table.
  ASSERT_EQ(g_vecGroups.size(), c.groups.size());
  for (std::size_t i = 0; i < c.groups.size(); ++i) {
    EXPECT_EQ(g_vecGroups[i].path, c.groups[i].path) << "group " << i;
    EXPECT_EQ(g_vecGroups[i].members, c.groups[i].members) << "group " << i;
    EXPECT_EQ(g_vecGroups[i].leafCount, c.groups[i].leafCount) << "group " << i;
  }
}

// In DeeperEntryDiffers the third stack returns to group 0 although group 1 was opened in between,
// so a match is not limited to the latest group. The stack with R alone has an empty path and
// never joins an earlier group: the two in the last case get 0 and 2.
INSTANTIATE_TEST_SUITE_P(
    Stacks, GroupTableTest,
    testing::Values(GroupCase{"OneEntryChainMatchesWithoutComparing",
                              {{"R", "a"}, {"R", "b"}, {"R", "a"}},
                              {0, 0, 0},
                              {{{"R"}, {"a", "b"}, 3}}},
                    GroupCase{"SameChainCollectsMembers",
                              {{"R", "s", "host"}, {"R", "s", "port"}, {"R", "s", "host"}},
                              {0, 0, 0},
                              {{{"R", "s"}, {"host", "port"}, 3}}},
                    GroupCase{"LengthDiffers",
                              {{"R", "a"}, {"R", "s", "x"}},
                              {0, 1},
                              {{{"R"}, {"a"}, 1}, {{"R", "s"}, {"x"}, 1}}},
                    GroupCase{"FirstEntryDiffers",
                              {{"R", "s", "x"}, {"R", "t", "x"}},
                              {0, 1},
                              {{{"R", "s"}, {"x"}, 1}, {{"R", "t"}, {"x"}, 1}}},
                    GroupCase{"DeeperEntryDiffers",
                              {{"R", "a", "b", "x"}, {"R", "a", "c", "x"}, {"R", "a", "b", "y"}},
                              {0, 1, 0},
                              {{{"R", "a", "b"}, {"x", "y"}, 2}, {{"R", "a", "c"}, {"x"}, 1}}},
                    GroupCase{"CaseMatters",
                              {{"R", "Item", "x"}, {"R", "item", "x"}},
                              {0, 1},
                              {{{"R", "Item"}, {"x"}, 1}, {{"R", "item"}, {"x"}, 1}}},
                    GroupCase{"TextUnderDocumentElementAlwaysOpensAGroup",
                              {{"R"}, {"R", "a"}, {"R"}},
                              {0, 1, 2},
                              {{{}, {"R"}, 1}, {{"R"}, {"a"}, 1}, {{}, {"R"}, 1}}}),
    [](const testing::TestParamInfo<GroupCase>& info) { return info.param.name; });

// Capitals sort before the underscore and the underscore before small letters. The accented name
// starts with the byte C3, which comes last as an unsigned value but would come first as a
// negative char.
TEST(GroupMembersTest, IterateInUnsignedByteOrder) {
  std::vector<Stack> stacks;
  for (const char* member : {"items", "host", "\xC3\xA9t\xC3\xA9", "Port", "item2", "item", "_id",
                             "#text", "a-b", "a.b", "a:b"})
    stacks.push_back({"R", "s", member});
  FileLeaves(stacks);
  // All stacks share the path R, s, so there is a single group and its index is 0.
  const std::vector<std::string> members(g_vecGroups[0].members.begin(),
                                         g_vecGroups[0].members.end());
  EXPECT_EQ(members, (std::vector<std::string>{"#text", "Port", "_id", "a-b", "a.b", "a:b", "host",
                                               "item", "item2", "items", "\xC3\xA9t\xC3\xA9"}));
}

// Records that repeat, reorder, skip and add children, as lists of real
// documents do: each chain keeps one number whatever came before it.
TEST(ChainNumbersTest, StayTheSameWhateverTheSiblingOrder) {
  // This test numbers chains directly instead of through FileLeaves, so it empties the table
  // itself.
  ClearGroups();
  const std::vector<std::vector<const char*>> records = {
      {"id", "name", "mail"}, {"id", "name", "mail"}, {"name", "id", "mail"},
      {"id", "mail"},         {"id", "name", "tel"},  {"mail", "mail", "id", "name"}};
  // The number that each child got when it was first met, by list and name.
  std::map<std::pair<std::string, std::string>, std::int32_t> first;
  std::set<std::int32_t> numbers;
  for (const char* list : {"a", "b"}) {
    // Chain 0 stands for the empty path here, so this builds the chain of a/r or b/r one name at a
    // time.
    const std::int32_t record = ChainWithName(ChainWithName(0, list), "r");
    for (const auto& children : records) {
      for (const char* child : children) {
        const std::int32_t chain = ChainWithName(record, child);
        // Inserts only a child not met before and otherwise returns the earlier entry. The
        // comparison below therefore says something from the second meeting on.
        const auto known = first.emplace(std::make_pair(list, child), chain);
        EXPECT_EQ(chain, known.first->second) << list << "/r/" << child;
        if (known.second) {
          // A new child must also bring a new number, or two different chains would count as one.
          EXPECT_TRUE(numbers.insert(chain).second) << list << "/r/" << child;
        }
      }
    }
  }
  // The names id, name, mail and tel under each of the two lists.
  EXPECT_EQ(first.size(), 8u);
}

}  // namespace
