#include "model/type_names.h"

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

// The first group in `holders` other than `except`, or -1: the one a scan of
// the table would meet.
std::int32_t FirstOtherThan(const std::set<std::int32_t>& holders, std::int32_t except) {
  for (std::int32_t group : holders) {
    if (group != except) return group;
  }
  return -1;
}

}  // namespace

bool IsListGroup(const LeafGroup& group) {
  const auto leaves = static_cast<std::uint32_t>(group.leafCount);
  const auto members = static_cast<std::uint32_t>(group.members.size());
  if (leaves / members >= 2) return true;
  for (std::size_t k = group.path.size(); k >= 2; --k) {
    if (IsPluralPair(group.path[k - 2], group.path[k - 1])) return true;
  }
  return false;
}

std::string TypeNames::Make(const LeafGroup& group, std::int32_t index) {
  std::string candidate = CapitalisedForm(group.path.back());
  const auto found = holders_.find(candidate);
  const std::int32_t holder = found == holders_.end() ? -1 : FirstOtherThan(found->second, index);
  if (holder >= 0) candidate += RenameSuffix(++renameCounts_[static_cast<std::size_t>(holder)]);
  std::string& name = names_[static_cast<std::size_t>(index)];
  if (!name.empty()) holders_[name].erase(index);
  holders_[candidate].insert(index);
  name = candidate;
  return candidate;
}
