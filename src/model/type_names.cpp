#include "model/type_names.h"

#include <set>
#include <unordered_map>

#include "platform/codepage_text.h"

std::string CapitalisedForm(std::string_view name) {
  std::string capitalised = LowerCase(name);
  if (!capitalised.empty()) capitalised[0] = UpperCaseAscii(capitalised[0]);
  return capitalised;
}

char RenameSuffix(std::int32_t count) {
  return static_cast<char>(static_cast<unsigned char>((48 + count) & 0xFF));
}

namespace {

// items over item, but not ITEMS over ITEM, Items over item or boxes over box.
bool IsPluralPair(const std::string& outer, const std::string& inner) {
  return outer.size() == inner.size() + 1 && outer.back() == 's' &&
         outer.compare(0, inner.size(), inner) == 0;
}

// The groups holding each type name, in table order: the first one that is
// not the group being named is the one a scan of the table would meet.
class TypeNameIndex {
 public:
  void Build() {
    holders_.clear();
    for (std::size_t i = 0; i < g_vecGroups.size(); ++i) {
      if (!g_vecGroups[i].typeName.empty())
        holders_[g_vecGroups[i].typeName].insert(static_cast<std::int32_t>(i));
    }
    built_ = true;
  }

  // The first group other than `except` named `name`, or -1.
  std::int32_t First(const std::string& name, std::int32_t except) {
    if (!built_) Build();
    const auto found = holders_.find(name);
    if (found == holders_.end()) return -1;
    for (std::int32_t group : found->second) {
      if (group != except) return group;
    }
    return -1;
  }

  void Rename(std::int32_t group, const std::string& before, const std::string& after) {
    if (!before.empty()) holders_[before].erase(group);
    holders_[after].insert(group);
  }

 private:
  std::unordered_map<std::string, std::set<std::int32_t>> holders_;
  bool built_ = false;
};

TypeNameIndex g_typeNameIndex;

}  // namespace

void IndexTypeNames() { g_typeNameIndex.Build(); }

bool IsListGroup(const LeafGroup& group) {
  const auto leaves = static_cast<std::uint32_t>(group.leafCount);
  const auto members = static_cast<std::uint32_t>(group.members.size());
  if (leaves / members >= 2) return true;
  for (std::size_t k = group.path.size(); k >= 2; --k) {
    if (IsPluralPair(group.path[k - 2], group.path[k - 1])) return true;
  }
  return false;
}

void MakeTypeName(LeafGroup& group, std::int32_t index) {
  std::string candidate = CapitalisedForm(group.path.back());
  const std::int32_t holder = g_typeNameIndex.First(candidate, index);
  if (holder >= 0)
    candidate += RenameSuffix(++g_vecGroups[static_cast<std::size_t>(holder)].renameCount);
  g_typeNameIndex.Rename(index, group.typeName, candidate);
  group.typeName = std::move(candidate);
}
