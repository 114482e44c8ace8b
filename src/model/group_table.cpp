#include "model/group_table.h"

std::vector<LeafGroup> g_vecGroups;

std::string PathText(const LeafGroup& group) {
  std::string text;
  for (const std::string& component : group.path) text.append("/").append(component);
  return text;
}
