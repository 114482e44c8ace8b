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

void MakeTypeName(LeafGroup& group, std::int32_t index) {
  std::string candidate = CapitalisedForm(group.path.back());
  for (std::size_t j = 0; j < g_vecGroups.size(); ++j) {
    LeafGroup& other = g_vecGroups[j];
    if (static_cast<std::int32_t>(j) == index || other.typeName != candidate) continue;
    candidate += RenameSuffix(++other.renameCount);
    break;
  }
  group.typeName = std::move(candidate);
}
