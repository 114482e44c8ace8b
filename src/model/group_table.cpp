#include "model/group_table.h"

#include <unordered_map>

std::vector<LeafGroup> g_vecGroups;

namespace {

// A chain of one entry or more has at most one group, so a map from the chain
// finds the group that a scan of the table from its start would find. Entry 0
// is the document element in every stack and is left out. Names hold no NUL,
// so a NUL after each entry keeps chains apart, also by their length.
class ChainIndex {
 public:
  // Re-indexes a table that was emptied or filled other than through here.
  void Sync() {
    if (indexed_ == g_vecGroups.size()) return;
    positions_.clear();
    indexed_ = 0;
    while (indexed_ < g_vecGroups.size()) Add();
  }

  std::int32_t* Find(const std::vector<std::string>& stack) {
    key_.clear();
    for (std::size_t i = 1; i + 1 < stack.size(); ++i) key_.append(stack[i]).push_back('\0');
    const auto found = positions_.find(key_);
    return found == positions_.end() ? nullptr : &found->second;
  }

  // Indexes the next group of the table.
  void Add() {
    const std::vector<std::string>& path = g_vecGroups[indexed_].path;
    if (!path.empty()) {  // an empty path is never matched: each such leaf opens a group
      std::string key;
      for (std::size_t i = 1; i < path.size(); ++i) key.append(path[i]).push_back('\0');
      positions_.emplace(std::move(key), static_cast<std::int32_t>(indexed_));
    }
    ++indexed_;
  }

 private:
  std::unordered_map<std::string, std::int32_t> positions_;
  std::size_t indexed_ = 0;
  std::string key_;  // reused, so that a lookup allocates nothing
};

ChainIndex g_chainIndex;

}  // namespace

std::string PathText(const LeafGroup& group) {
  std::string text;
  for (const std::string& component : group.path) text.append("/").append(component);
  return text;
}

namespace {

// Leaves come in runs under one parent, so the group of the previous leaf is
// tried first. It matches exactly when the index would find it.
bool HasChain(const LeafGroup& group, const std::vector<std::string>& stack) {
  const std::size_t chainLength = stack.size() - 1;
  if (chainLength == 0 || group.path.size() != chainLength) return false;
  for (std::size_t i = chainLength; i-- > 1;) {
    if (group.path[i] != stack[i]) return false;
  }
  return true;
}

std::size_t g_previousGroup = 0;

LeafGroup* FindGroup(const std::vector<std::string>& stack) {
  if (g_previousGroup < g_vecGroups.size() && HasChain(g_vecGroups[g_previousGroup], stack))
    return &g_vecGroups[g_previousGroup];
  std::int32_t* position = stack.size() > 1 ? g_chainIndex.Find(stack) : nullptr;
  if (!position) return nullptr;
  g_previousGroup = static_cast<std::size_t>(*position);
  return &g_vecGroups[g_previousGroup];
}

}  // namespace

FiledLeaf FileLeaf(const std::vector<std::string>& stack) {
  g_chainIndex.Sync();
  const std::string& member = stack.back();
  if (LeafGroup* group = FindGroup(stack)) {
    ++group->leafCount;
    const auto position = static_cast<std::int32_t>(group - g_vecGroups.data());
    return {position, &*group->members.insert(member).first};
  }
  g_vecGroups.push_back(LeafGroup{{member}, {stack.begin(), stack.end() - 1}, std::string(), 1, 0});
  g_chainIndex.Add();
  g_previousGroup = g_vecGroups.size() - 1;
  return {static_cast<std::int32_t>(g_previousGroup), &*g_vecGroups.back().members.begin()};
}

std::int32_t FindOrAddGroup(const std::vector<std::string>& stack) {
  return FileLeaf(stack).groupIndex;
}
