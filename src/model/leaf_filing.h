#pragma once

// Files the leaves of a walk into the group table as the walk meets them:
// the walk enters and leaves each named node, and adds a leaf where it is.
// What a walk keeps besides the tables lives here, in one object.

#include <cstdint>
#include <string>
#include <vector>

#include "model/chain_table.h"
#include "model/group_table.h"

// The names of the nodes that the walk is in: entry 0 is the document
// element, the last one the node being walked.
extern std::vector<std::string> g_vecPathStack;

// What a leaf is, as far as filing goes. A processing instruction is no
// node that a parser can select by its name inside a record.
enum class LeafKind { kNode, kProcessingInstruction };

struct FiledLeaf {
  std::int32_t groupIndex;
  const std::string* member;  // in the group's members
};

class LeafFiling {
 public:
  // Empties the group table and the path stack, forgets the chains of any
  // walk before, and starts at the document element.
  void Start(std::string documentElement);

  // The walk steps into a node of this name, and out of the last one entered.
  void Enter(std::string name);
  void Leave();

  // Files a leaf named by the top of the path stack: the node just entered,
  // or, for a text, the element that holds it.
  FiledLeaf AddLeaf(LeafKind kind);

  // Once the last leaf is filed: tells each list group which members every
  // one of its records holds.
  void Finish();

 private:
  ChainTable chains_;
  // The chain number of each prefix of the path stack, so that a leaf is
  // filed without going over the whole stack again.
  std::vector<std::int32_t> chainStack_;
};
