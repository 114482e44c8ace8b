#pragma once

// Walks the loaded document and records every leaf below its element.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/xml_dom.h"

struct LeafRecord {
  std::string path;  // "/" before every name of the stack
  std::string value;
  std::int32_t groupIndex;
};

extern std::vector<LeafRecord> g_vecLeaves;      // in document order
extern std::vector<std::string> g_vecPathStack;  // entry 0: the document element

// Seeds the stack with the document element's name and walks each of its
// children; the document element itself never becomes a leaf.
void WalkDocument(const IXMLDOMDocument2Ptr& document);

// Records every leaf at and below `node`; leaves the stack as it found it.
void WalkNode(const IXMLDOMNodePtr& node);

// Records one leaf with the current stack and files it into its group.
void AddLeaf(std::string text);
