/*
 * Holds the group table and spells a group's path; an empty path gives an empty text.
 */
#include "model/group_table.h"

std::vector<LeafGroup> g_vecGroups;

std::string PathText(const LeafGroup& group) {
  std::size_t size = 0;
  for (const std::string& component : group.path) size += 1 + component.size();
  std::string text;
  text.reserve(size);
  for (const std::string& component : group.path) text.append("/").append(component);
  return text;
}
