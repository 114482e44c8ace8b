/*
 * Names list groups, recording each result so later groups can clash with it.
 */
#include "model/type_names.h"

#include "model/name_forms.h"

std::string TypeNames::Make(const LeafGroup& group, std::int32_t index) {
  std::string candidate = CapitalisedForm(group.path.back());
  const auto holders = holders_.find(candidate);
  // The set is ordered, so begin() is the lowest index.
  if (holders != holders_.end())
    candidate += RenameSuffix(++renameCounts_[static_cast<std::size_t>(*holders->second.begin())]);
  holders_[candidate].insert(index);
  return candidate;
}
