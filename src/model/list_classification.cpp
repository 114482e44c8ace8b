#include "model/list_classification.h"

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
