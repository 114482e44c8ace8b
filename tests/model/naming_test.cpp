/*
 * Checks the naming rules on small tables with worked-out results: which groups count as lists,
 * what type names list groups get, and what entry names the members of other groups get. List and
 * type cases build LeafGroup values directly, while member cases file leaves into the global
 * g_vecGroups first. The namers write to a vector of rename counters with one entry per group, and
 * the tests compare those counters as well as the names.
 */
#include <gtest/gtest.h>

#include "model/group_table.h"
#include "model/list_classification.h"
#include "model/member_names.h"
#include "model/type_names.h"
#include "support/leaf_filing.h"

namespace {

using Stack = std::vector<std::string>;

// Takes the path first for easier reading, while LeafGroup itself begins with members.
LeafGroup Group(std::vector<std::string> path, std::set<std::string> members,
                std::int32_t leafCount) {
  return LeafGroup{std::move(members), std::move(path), leafCount, {}};
}

struct ListCase {
  std::vector<std::string> path;
  // Only a number: the test makes up the names m0, m1 and so on, which are distinct, so the set
  // has exactly this size.
  std::int32_t members;
  std::int32_t leaves;
  bool isList;
};

void PrintTo(const ListCase& c, std::ostream* out) {
  for (const std::string& name : c.path) *out << "/" << name;
  *out << " " << c.leaves << " leaves over " << c.members << " members";
}

class IsListGroupTest : public testing::TestWithParam<ListCase> {};

TEST_P(IsListGroupTest, CountsOrFindsAPluralPair) {
  std::set<std::string> members;
  for (std::int32_t i = 0; i < GetParam().members; ++i) members.insert("m" + std::to_string(i));
  EXPECT_EQ(IsListGroup(Group(GetParam().path, members, GetParam().leaves)), GetParam().isList);
}

// A group is a list when its leaves average two per member: 4 leaves over 2 members pass, 5 over 3
// fall short of 6. Failing that, an entry directly followed by the same name without a final small
// s is enough, wherever the pair stands in the path, as in orders/order/customer. The match is
// exact in case, so ITEMS over ITEM fails, and the plural must be the outer one, so item over
// items fails.
INSTANTIATE_TEST_SUITE_P(
    Groups, IsListGroupTest,
    testing::Values(ListCase{{"config", "x"}, 2, 4, true},
                    ListCase{{"config", "server"}, 3, 5, false}, ListCase{{"config"}, 1, 2, true},
                    ListCase{{"config"}, 2, 3, false}, ListCase{{"config"}, 1, 1, false},
                    ListCase{{}, 1, 1, false}, ListCase{{"shop", "items", "item"}, 1, 1, true},
                    ListCase{{"Items", "Item"}, 1, 1, true},
                    ListCase{{"ITEMS", "ITEM"}, 1, 1, false},
                    ListCase{{"boxes", "box"}, 1, 1, false},
                    ListCase{{"Items", "item"}, 1, 1, false},
                    // Two bytes longer, like boxes over box: not a plural pair.
                    ListCase{{"addresses", "address"}, 1, 1, false},
                    ListCase{{"orders", "order", "customer"}, 2, 3, true},
                    ListCase{{"item", "items"}, 1, 1, false}, ListCase{{"ss", "s"}, 1, 1, true}));

struct TypeNameCase {
  const char* name;
  std::vector<std::string> lastComponents;  // of list groups, in table order
  std::vector<std::string> typeNames;
  std::vector<std::int32_t> renameCounts;
};

void PrintTo(const TypeNameCase& c, std::ostream* out) { *out << c.name; }

class MakeTypeNameTest : public testing::TestWithParam<TypeNameCase> {};

TEST_P(MakeTypeNameTest, SuffixesRepeatedNames) {
  std::vector<LeafGroup> groups;
  // Two leaves over one member make each of these a list group, the kind that gets a type name.
  for (const std::string& last : GetParam().lastComponents)
    groups.push_back(Group({"root", last}, {"x"}, 2));
  // One counter per group, sized before TypeNames is given the vector that it updates.
  std::vector<std::int32_t> renameCounts(groups.size(), 0);
  TypeNames names(renameCounts);
  std::vector<std::string> typeNames;
  for (std::size_t i = 0; i < groups.size(); ++i)
    typeNames.push_back(names.Make(groups[i], static_cast<std::int32_t>(i)));
  EXPECT_EQ(typeNames, GetParam().typeNames);
  EXPECT_EQ(renameCounts, GetParam().renameCounts);
  for (std::size_t i = 0; i < groups.size(); ++i)
    EXPECT_EQ(groups[i].path.back(), GetParam().lastComponents[i]) << "path kept";
}

// CapitalisedForm lowers the whole name and raises only a first letter from a to z, so
// "\xC3\x89LAN" starts with a small accented letter. Suffixes are single characters counted up
// from '0', so the one after '9' is ':' and the next ';'. For item, item1, item the third clashes
// with the first, whose counter becomes 1, which gives a second Item1.
INSTANTIATE_TEST_SUITE_P(
    Sequences, MakeTypeNameTest,
    testing::Values(
        TypeNameCase{"Capitalised",
                     {"ProductList", "Item", "_Id", "\xC3\x89LAN", "3d"},
                     {"Productlist", "Item", "_id", "\xC3\xA9lan", "3d"},
                     {0, 0, 0, 0, 0}},
        TypeNameCase{"ThreeAlike", {"item", "item", "Item"}, {"Item", "Item1", "Item2"}, {2, 0, 0}},
        // The suffixed name is never compared again, so two structs share Item1.
        TypeNameCase{"SuffixedNameNotComparedAgain",
                     {"item", "item1", "item"},
                     {"Item", "Item1", "Item1"},
                     {1, 0, 0}},
        TypeNameCase{"TenthRepetitionIsNotADigit",
                     std::vector<std::string>(12, "item"),
                     {"Item", "Item1", "Item2", "Item3", "Item4", "Item5", "Item6", "Item7",
                      "Item8", "Item9", "Item:", "Item;"},
                     {11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}),
    [](const testing::TestParamInfo<TypeNameCase>& info) { return info.param.name; });

struct MemberCase {
  const char* name;
  std::vector<Stack> leaves;         // element-name stacks, as the walk files them
  std::vector<std::string> entries;  // non-list groups in table order, members in set order
  // One for each filed group in table order, list groups included.
  std::vector<std::int32_t> renameCounts;
};

void PrintTo(const MemberCase& c, std::ostream* out) { *out << c.name; }

// The entry names of the filed table, with counters of their own.
struct Naming {
  // Must be declared before names, since members are initialised in declaration order and names is
  // given this vector. The size is taken from g_vecGroups, so a Naming may only be made once the
  // leaves are filed.
  std::vector<std::int32_t> renameCounts = std::vector<std::int32_t>(g_vecGroups.size(), 0);
  MemberNames names{g_vecGroups, renameCounts};
};

// The naming step's order: every member named first, then every name read.
std::vector<std::string> NameAllMembers(MemberNames& names) {
  std::vector<std::string> entries;
  // Two passes are needed because naming a later member can rename an earlier one. Reading in the
  // first pass would give Name for the server's member, which becomes ServerName once the client's
  // is made.
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < g_vecGroups.size(); ++i) {
      // Members of list groups get no entry name, so they cannot clash with the others.
      if (IsListGroup(g_vecGroups[i])) continue;
      for (const std::string& member : g_vecGroups[i].members) {
        const auto index = static_cast<std::int32_t>(i);
        if (pass == 0)
          names.Make(member, index);
        else
          entries.push_back(names.Lookup(member, index));
      }
    }
  }
  return entries;
}

class MemberNamesTest : public testing::TestWithParam<MemberCase> {};

TEST_P(MemberNamesTest, ResolvesClashesOnBothSides) {
  FileLeaves(GetParam().leaves);
  Naming naming;
  EXPECT_EQ(NameAllMembers(naming.names), GetParam().entries);
  EXPECT_EQ(naming.renameCounts, GetParam().renameCounts);
}

// A lone root has an empty path, so these eleven leaves open eleven groups with one member each.
std::vector<Stack> ElevenTextsUnderRoot() { return std::vector<Stack>(11, Stack{"root"}); }

// In SuffixFromOtherGroupsCounter, x is the first clash and takes a and b as prefixes, y is the
// second and takes config on both sides, so the two are alike again. By z both counters stand at 3
// and the two-entry paths are used up: the first keeps Z and the second takes the other's counter,
// Z3. In EmptyPathTakesSuffix the last Name stays plain, as the earlier ones were by then RootName
// and AName.
INSTANTIATE_TEST_SUITE_P(
    Samples, MemberNamesTest,
    testing::Values(
        MemberCase{"ParentThenGrandparentPrefix",
                   {{"config", "server", "name"},
                    {"config", "server", "port"},
                    {"config", "client", "name"},
                    {"config", "client", "port"},
                    {"config", "name"}},
                   {"ServerName", "ConfigPort", "ClientName", "ConfigPort", "Name"},
                   {2, 2, 0}},
        MemberCase{"SuffixFromOtherGroupsCounter",
                   {{"config", "a", "x"},
                    {"config", "a", "y"},
                    {"config", "a", "z"},
                    {"config", "b", "x"},
                    {"config", "b", "y"},
                    {"config", "b", "z"}},
                   {"AX", "ConfigY", "Z", "BX", "ConfigY", "Z3"},
                   {3, 3}},
        MemberCase{
            "EmptyPathTakesSuffix",
            {{"root"}, {"root", "name"}, {"root", "a", "name"}, {"root"}, {"root", "b", "name"}},
            {"Root", "RootName", "AName", "Root1", "Name"},
            {1, 1, 1, 1, 0}},
        MemberCase{"TenthClashSuffixIsNotADigit",
                   ElevenTextsUnderRoot(),
                   {"Root", "Root1", "Root2", "Root3", "Root4", "Root5", "Root6", "Root7", "Root8",
                    "Root9", "Root:"},
                   {10, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        MemberCase{"ListMembersNeverClash",
                   {{"config", "items", "item", "name"},
                    {"config", "items", "item", "name"},
                    {"config", "name"}},
                   {"Name"},
                   {0, 0}},
        MemberCase{"CaseOnlyDifferenceSharesTheKey",
                   {{"config", "s", "name"}, {"config", "s", "Name"}},
                   {"Name", "Name"},
                   {0}},
        MemberCase{"CapitalsKeptInModel",
                   {{"Config", "Server", "HostName"}, {"Config", "Client", "HostName"}},
                   {"ServerHostname", "ClientHostname"},
                   {1, 1}}),
    [](const testing::TestParamInfo<MemberCase>& info) { return info.param.name; });

TEST(MemberNameTest, SecondCallReturnsStoredNameAndChangesNoCounter) {
  FileLeaves({{"config", "a", "x"}, {"config", "b", "x"}});
  Naming naming;
  naming.names.Make("x", 0);
  EXPECT_EQ(naming.names.Make("x", 1), "BX");
  EXPECT_EQ(naming.names.Make("x", 1), "BX");
  // The first call for this member returned X. The clash with group 1 changed the stored name, and
  // that is what comes back now.
  EXPECT_EQ(naming.names.Make("x", 0), "AX");
  EXPECT_EQ(naming.renameCounts, (std::vector<std::int32_t>{1, 1}));
}

// The group index enters a key as one byte, so 0 and 256 give the same key for x. The groups
// between them get distinct members and cause no clash.
TEST(MemberNameTest, GroupsTwoHundredFiftySixApartShareKeys) {
  std::vector<Stack> stacks;
  for (int i = 0; i <= 256; ++i)
    stacks.push_back(
        {"config", "s" + std::to_string(i), i % 256 == 0 ? "x" : "v" + std::to_string(i)});
  FileLeaves(stacks);
  Naming naming;
  EXPECT_EQ(naming.names.Make("x", 0), "X");
  // Nothing has been made for group 256 yet; the name found is the one stored for group 0.
  EXPECT_EQ(naming.names.Lookup("x", 256), "X");
  // Make finds that name as well and returns before any comparison, which is why both counters
  // stay at 0.
  EXPECT_EQ(naming.names.Make("x", 256), "X");
  EXPECT_EQ(naming.renameCounts[0], 0);
  EXPECT_EQ(naming.renameCounts[256], 0);
  // Group 208 ends its keys with a zero byte, which counts like any other.
  naming.names.Make("v208", 208);
  // 208 added to the code of '0', 48, is 256, which wraps to 0. The zero byte is appended as a
  // character because a plain literal would end there when turned into a string.
  EXPECT_EQ(naming.names.ByKey().count(std::string("v208") + '\0'), 1u);
  EXPECT_EQ(naming.names.Lookup("v208", 208), "V208");
}

}  // namespace
