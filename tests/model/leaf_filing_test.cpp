/*
 * Checks how leaves are filed into the global table g_vecGroups, where a group is known by the
 * path above the leaf and collects the last names as members. Some tests hand whole stacks to
 * FileLeaves. Others drive LeafFiling step by step: Start names the document element, then Enter,
 * AddLeaf and Leave follow the nesting, and Finish comes last. Since the table is global, each
 * test files its own leaves before reading it.
 */
#include "model/leaf_filing.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>

#include "support/leaf_filing.h"

namespace {

using Stack = std::vector<std::string>;

// The part of a group that these cases compare. The path excludes the leaf's own name, which goes
// into members; leafCount counts repeats too, so three leaves may stand over two members.
struct ExpectedGroup {
  std::vector<std::string> path;
  std::set<std::string> members;
  std::int32_t leafCount;
};

struct GroupCase {
  const char* name;
  std::vector<Stack> stacks;
  // The group index for each stack, in the order of the stacks.
  std::vector<std::int32_t> results;
  std::vector<ExpectedGroup> groups;
};

void PrintTo(const GroupCase& c, std::ostream* out) { *out << c.name; }

class GroupTableTest : public testing::TestWithParam<GroupCase> {};

TEST_P(GroupTableTest, FilesEveryLeafIntoItsGroup) {
  const GroupCase& c = GetParam();
  // This call fills g_vecGroups, so it has to come before the checks on the table. Its result
  // shows the index given at the moment of filing, which the finished table alone could not show.
  EXPECT_EQ(FileLeaves(c.stacks), c.results);
  // Stops the test on a wrong size, because the loop below indexes both lists with the same i.
  ASSERT_EQ(g_vecGroups.size(), c.groups.size());
  for (std::size_t i = 0; i < c.groups.size(); ++i) {
    EXPECT_EQ(g_vecGroups[i].path, c.groups[i].path) << "group " << i;
    EXPECT_EQ(g_vecGroups[i].members, c.groups[i].members) << "group " << i;
    EXPECT_EQ(g_vecGroups[i].leafCount, c.groups[i].leafCount) << "group " << i;
  }
}

// A new path opens a group at the end of the table, and a known one returns its old index. In
// DeeperEntryDiffers the stacks R/a/b/x, R/a/c/x and R/a/b/y give 0, 1, 0, so group 0 ends with
// members x and y and two leaves. A lone R has an empty path, which matches no group, not even an
// earlier empty one: the first and third stacks of the last case get 0 and 2.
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

// Member order decides the order in which names are made, so it is pinned here. std::string
// compares its characters as unsigned bytes, which puts 0xC3 after the ASCII letters even where
// char is signed. A prefix comes before its extensions, and '2' is below 's': item, item2, items.
TEST(GroupMembersTest, IterateInUnsignedByteOrder) {
  std::vector<Stack> stacks;
  for (const char* member : {"items", "host", "\xC3\xA9t\xC3\xA9", "Port", "item2", "item", "_id",
                             "#text", "a-b", "a.b", "a:b"})
    stacks.push_back({"R", "s", member});
  // The stacks differ only in their last entry, so they all land in group 0.
  FileLeaves(stacks);
  const std::vector<std::string> members(g_vecGroups[0].members.begin(),
                                         g_vecGroups[0].members.end());
  EXPECT_EQ(members, (std::vector<std::string>{"#text", "Port", "_id", "a-b", "a.b", "a:b", "host",
                                               "item", "item2", "items", "\xC3\xA9t\xC3\xA9"}));
}

// Records that repeat, reorder, skip and add children, as lists of real
// documents do: each child keeps its group and member name whatever came
// before it.
TEST(LeafFilingTest, FilesAChildTheSameWhateverTheSiblingOrder) {
  const std::vector<std::vector<const char*>> records = {
      {"id", "name", "mail"}, {"id", "name", "mail"}, {"name", "id", "mail"},
      {"id", "mail"},         {"id", "name", "tel"},  {"mail", "mail", "id", "name"}};
  LeafFiling filing;
  filing.Start("R");
  // Holds the first filing of each pair of list and child name, as the yardstick for later ones.
  std::map<std::pair<std::string, std::string>, FiledLeaf> first;
  for (const char* list : {"a", "b"}) {
    filing.Enter(list);
    for (const auto& children : records) {
      filing.Enter("r");
      for (const char* child : children) {
        filing.Enter(child);
        const FiledLeaf filed = filing.AddLeaf(LeafKind::kNode);
        filing.Leave();
        // emplace leaves an existing entry alone and returns it. The first time a child is seen,
        // known is the leaf just filed and the comparisons hold trivially; from the second time on
        // they compare with the first filing.
        const FiledLeaf& known = first.emplace(std::make_pair(list, child), filed).first->second;
        EXPECT_EQ(*filed.member, child);
        EXPECT_EQ(filed.member, known.member) << list << "/r/" << child;
        EXPECT_EQ(filed.groupIndex, known.groupIndex) << list << "/r/" << child;
      }
      filing.Leave();
    }
    filing.Leave();
  }
  // The paths are R/a/r and R/b/r, so the two lists keep separate groups although their records
  // are alike.
  ASSERT_EQ(g_vecGroups.size(), 2u);
  for (const LeafGroup& group : g_vecGroups)
    EXPECT_EQ(group.members, (std::set<std::string>{"id", "mail", "name", "tel"}));
  // Every Enter was matched by a Leave, so only the name pushed by Start remains.
  EXPECT_EQ(g_vecPathStack, std::vector<std::string>{"R"});
}

// Which members every record of a list holds, as a parser then requires them.
struct RecordCase {
  const char* name;
  std::vector<std::vector<std::string>> records;  // the children of each <r>, leaves all
  std::vector<bool> inEveryRecord;                // by member, in set order
};

void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

class InEveryRecordTest : public testing::TestWithParam<RecordCase> {};

TEST_P(InEveryRecordTest, CountsEachRecordOnce) {
  LeafFiling filing;
  filing.Start("R");
  filing.Enter("rs");  // a list, whatever the leaves' count
  for (const std::vector<std::string>& children : GetParam().records) {
    filing.Enter("r");
    for (const std::string& child : children) {
      // A leading question mark is this table's own sign for a processing instruction and is cut
      // off before filing. front needs at least one character, so a child name in the table must
      // not be empty.
      const bool instruction = child.front() == '?';
      filing.Enter(instruction ? child.substr(1) : child);
      filing.AddLeaf(instruction ? LeafKind::kProcessingInstruction : LeafKind::kNode);
      filing.Leave();
    }
    filing.Leave();
  }
  // Comes after the last record has been left and before inEveryRecord is read.
  filing.Finish();
  ASSERT_EQ(g_vecGroups.size(), 1u);
  EXPECT_EQ(g_vecGroups[0].inEveryRecord, GetParam().inEveryRecord);
}

// What counts is the number of records that hold a member, not the number of its leaves. In
// RepeatedInOneRecord there are two tags and two records, so a plain leaf count would wrongly
// match; the second record has none, and the answer is false. The flags follow set order, so id
// comes before tag even where a record lists tag first.
INSTANTIATE_TEST_SUITE_P(
    Records, InEveryRecordTest,
    testing::Values(
        RecordCase{"AllHoldAll", {{"id", "tag"}, {"tag", "id"}}, {true, true}},
        RecordCase{"OneLacksAMember", {{"id", "tag"}, {"id"}}, {true, false}},
        // Two in one record are not one in each.
        RecordCase{"RepeatedInOneRecord", {{"id", "tag", "tag"}, {"id"}}, {true, false}},
        RecordCase{"RepeatedInEveryRecord", {{"tag", "tag"}, {"tag", "tag"}, {"tag"}}, {true}},
        // A parser cannot select an instruction by its name.
        RecordCase{
            "ProcessingInstructionNeverRequired", {{"id", "?pi"}, {"id", "?pi"}}, {true, false}}),
    [](const testing::TestParamInfo<RecordCase>& info) { return info.param.name; });

}  // namespace
