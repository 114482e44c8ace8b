/*
 * Edits the shared class table by linear search; registering revokes first, so a new entry
 * replaces the old one.
 */
#include "platform/com_class_table.h"

void RegisterComClass(const CLSID& clsid, ClassFactory factory) {
  RevokeComClass(clsid);
  com_detail::ClassTable().push_back({clsid, factory});
}

ClassFactory RevokeComClass(const CLSID& clsid) {
  std::vector<com_detail::ClassEntry>& table = com_detail::ClassTable();
  for (auto entry = table.begin(); entry != table.end(); ++entry) {
    if (entry->clsid == clsid) {
      // Copied out first, because erase invalidates the entry.
      ClassFactory factory = entry->factory;
      table.erase(entry);
      return factory;
    }
  }
  return nullptr;
}
