#pragma once

// Files leaves into the group table the way the tree walk does, for tests
// that give element-name stacks instead of documents.

#include <cstdint>
#include <string>
#include <vector>

// Empties the group table, then files each stack (the document element
// first, the member name last) as the walk would meet it in a document:
// names enter and leave the walk's stack one at a time, each counted as an
// element, and each leaf is filed and noted in the record that holds it.
// Consecutive stacks share the elements above their leaves that they share.
// Returns the group position of each leaf.
std::vector<std::int32_t> FileLeaves(const std::vector<std::vector<std::string>>& stacks);
