// The settled names of filed tables: scopes that outgrow their first table,
// and texts that outgrow the arena's first block.

#include "model/generated_names.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/group_table.h"
#include "model/text_arena.h"
#include "support/leaf_filing.h"

namespace {

using Stack = std::vector<std::string>;

// Two leaves of one name in one record: a list group at the stack's parent.
void AddList(std::vector<Stack>& stacks, Stack parent) {
  parent.push_back("x");
  stacks.push_back(parent);
  stacks.push_back(parent);
}

TEST(GeneratedNamesTest, ScopeKeepsEveryTypeNameAfterGrowing) {
  // Thirteen types: more than a scope's first table holds at half load. The
  // third item group takes Item1 from the type names, which the group named
  // item1 holds already.
  std::vector<Stack> stacks;
  for (int i = 0; i < 10; ++i) AddList(stacks, {"r", "a" + std::to_string(i)});
  AddList(stacks, {"r", "item"});
  AddList(stacks, {"r", "item1"});
  AddList(stacks, {"r", "b", "item"});
  FileLeaves(stacks);
  const GeneratedNames names = SettleGeneratedNames(g_vecGroups, "RParser");
  std::vector<std::string> typeNames;
  for (const GeneratedList& list : names.lists) typeNames.emplace_back(list.typeName);
  EXPECT_EQ(typeNames, (std::vector<std::string>{"A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7",
                                                 "A8", "A9", "Item", "Item1", "Item1_2"}));
  EXPECT_EQ(names.lists.back().xpath, "/r/b/item");
}

TEST(GeneratedNamesTest, EntriesOfOneNameTakeSuffixesInOrder) {
  // Names that differ in case only share their member key, so one name.
  FileLeaves({{"r", "s", "ab"}, {"r", "s", "aB"}, {"r", "s", "Ab"}, {"r", "s", "AB"}});
  const GeneratedNames names = SettleGeneratedNames(g_vecGroups, "RParser");
  std::vector<std::string> entries;
  for (const GeneratedEntry& entry : names.entries)
    entries.push_back(std::string(entry.identifier) + " " + std::string(entry.xpath));
  EXPECT_EQ(entries, (std::vector<std::string>{"Ab /r/s/AB", "Ab_2 /r/s/Ab", "Ab_3 /r/s/aB",
                                               "Ab_4 /r/s/ab"}));
}

TEST(TextArenaTest, KeptTextsStayAcrossBlocks) {
  TextArena arena;
  std::vector<std::string_view> kept;
  std::vector<std::string> expected;
  // Well over one block in all, with one text longer than a block.
  for (int i = 0; i < 20000; ++i) {
    expected.push_back("/root/section" + std::to_string(i) + "/name");
    kept.push_back(arena.Keep({"/root/section", std::to_string(i), "/", "name"}));
  }
  expected.push_back(std::string(100000, 'x'));
  kept.push_back(arena.Keep({expected.back()}));
  expected.push_back("after");
  kept.push_back(arena.Keep({"af", "", "ter"}));
  const TextArena moved = std::move(arena);
  ASSERT_EQ(kept.size(), expected.size());
  for (std::size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(kept[i], expected[i]) << i;
}

}  // namespace
