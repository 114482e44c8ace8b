#pragma once

// Walks the loaded document and records every leaf below its element.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "model/leaf_filing.h"
#include "platform/xml_dom.h"

// One leaf. It copies nothing that the group table or the document holds:
// its path is its group's path and member name, its value the document's text.
struct LeafRecord {
  const char* value;          // in the walked document's text; read first by the dump
  const std::string* member;  // in the members of its group
  std::int32_t groupIndex;
};

// In document order. A deque, so that growing never copies the whole table.
extern std::deque<LeafRecord> g_vecLeaves;

// The state of a walk: the filing of leaves and the text of the walked
// document, which the leaf table's values point into. Each walk starts
// from empty tables.
class TreeWalk {
 public:
  // Seeds the path stack with the document element's name and walks each
  // of its children; the document element itself never becomes a leaf.
  void Walk(const IXMLDOMDocument2Ptr& document);

 private:
  class ScopedName;
  void WalkNode(DomNodeHandle node);

  LeafFiling filing_;
  std::shared_ptr<const void> textStorage_;
};

// The slash paths of leaves, such as /config/items/item/id: the path of the
// leaf's group, "/", and its member name.
class LeafPaths {
 public:
  explicit LeafPaths(const std::vector<LeafGroup>& groups);

  std::array<std::string_view, 3> PartsOf(const LeafRecord& leaf) const {
    return {groupPaths_[static_cast<std::size_t>(leaf.groupIndex)], "/", *leaf.member};
  }
  std::string PathOf(const LeafRecord& leaf) const;

 private:
  std::vector<std::string> groupPaths_;  // by group index
};
