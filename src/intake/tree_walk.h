#pragma once

// Walks the loaded document and records every leaf below its element.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/xml_dom.h"

// One leaf. It copies nothing that the group table or the document holds:
// its path is its group's path and member name, its value the document's text.
struct LeafRecord {
  const char* value;          // in g_leafTextStorage; read first by the dump
  const std::string* member;  // in the members of its group
  std::int32_t groupIndex;
};

// In document order. A deque, so that growing never copies the whole table.
extern std::deque<LeafRecord> g_vecLeaves;
extern std::vector<std::string> g_vecPathStack;  // entry 0: the document element
// Keeps the text of the walked document for the leaf values.
extern std::shared_ptr<const void> g_leafTextStorage;

// The slash path of the leaf, such as /config/items/item/id.
std::string LeafPath(const LeafRecord& leaf);

// Seeds the stack with the document element's name and walks each of its
// children; the document element itself never becomes a leaf.
void WalkDocument(const IXMLDOMDocument2Ptr& document);
