#pragma once

// Which groups are lists, and the struct type names of list groups.

#include <cstdint>
#include <string>
#include <string_view>

#include "model/group_table.h"

// The name lower-cased, then its first byte raised if it is a to z.
std::string CapitalisedForm(std::string_view name);

// A list repeats: at least two leaves per member, or a chain that holds a
// plural pair such as items above item.
bool IsListGroup(const LeafGroup& group);

// Names the list group at `index` after the last element of its path. A
// name that an earlier group holds gets a one-character suffix counted by
// that group's renameCount.
void MakeTypeName(LeafGroup& group, std::int32_t index);

// Indexes the type names that g_vecGroups holds, so that MakeTypeName finds
// the first group with a name without scanning the table. Call it once the
// table is final, and again after changing names other than through
// MakeTypeName.
void IndexTypeNames();

// The one character that follows a clashing name: '0' plus `count`, low 8 bits.
char RenameSuffix(std::int32_t count);
