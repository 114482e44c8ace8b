#pragma once

// Drives the leaf filing with element-name stacks instead of documents.

#include <cstdint>
#include <string>
#include <vector>

// Starts a filing at the first stack's document element, then files each
// stack (the document element first, the leaf's name last) as a walk would
// meet it: consecutive stacks share the elements above their leaves that
// they share, and the walk enters each other element anew. A stack of the
// document element alone is a text right below it. Finishes the filing and
// returns the group position of each leaf.
std::vector<std::int32_t> FileLeaves(const std::vector<std::vector<std::string>>& stacks);
