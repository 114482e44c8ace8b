#pragma once

// Which groups are lists: a struct and a vector in the generated code.

#include "model/group_table.h"

// A list repeats: at least two leaves per member, or a chain that holds a
// plural pair such as items above item.
bool IsListGroup(const LeafGroup& group);
