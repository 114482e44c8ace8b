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

std::string TypeNames::Make(const LeafGroup& group, std::int32_t index) {
  std::string candidate = CapitalisedForm(group.path.back());
  const auto holders = holders_.find(candidate);
  if (holders != holders_.end())
    candidate += RenameSuffix(++renameCounts_[static_cast<std::size_t>(*holders->second.begin())]);
  holders_[candidate].insert(index);
  return candidate;
}
