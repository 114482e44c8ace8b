#include "intake/tree_walk.h"

#include "model/group_table.h"

// Defined first, so destroyed last: freeing the document's many small blocks
// before the leaf table's would make the allocator merge them all on the way.
std::shared_ptr<const void> g_leafTextStorage;
std::deque<LeafRecord> g_vecLeaves;
std::vector<std::string> g_vecPathStack;

namespace {

// The chain number of each prefix of g_vecPathStack, so that a leaf is filed
// without going over the whole stack again.
std::vector<std::int32_t> g_chainStack;

// Puts the node's name on the stack while the node is walked. A text node,
// the one node named "#text", lends its value to its parent element and adds
// no name; its type tells it apart without making its name.
class ScopedName {
 public:
  explicit ScopedName(DomNodeHandle node) : type_(node.GetnodeType()), pushed_(type_ != NODE_TEXT) {
    if (!pushed_) return;
    std::string name = node.GetnodeName();
    g_chainStack.push_back(ChainWithName(g_chainStack.back(), name));
    NoteElement(g_chainStack.back());
    g_vecPathStack.push_back(std::move(name));
  }
  ~ScopedName() {
    if (!pushed_) return;
    g_vecPathStack.pop_back();
    g_chainStack.pop_back();
  }
  ScopedName(const ScopedName&) = delete;
  ScopedName& operator=(const ScopedName&) = delete;

  DOMNodeType type() const { return type_; }

 private:
  DOMNodeType type_;
  bool pushed_;
};

// Tells the group table that the record holding the leaf just added, its
// parent's element, holds the member. A processing instruction is no
// element that a parser could select by its name.
void NoteLeafInRecord(DOMNodeType leafType) {
  const std::size_t depth = g_chainStack.size();
  if (depth > 1 && leafType != NODE_PROCESSING_INSTRUCTION)
    NoteMemberInRecord(g_chainStack[depth - 2], g_chainStack.back());
}

// Records one leaf with the current stack and files it into its group.
void AddLeaf(const char* text) {
  const std::size_t depth = g_chainStack.size();
  const FiledLeaf filed =
      FileLeaf(g_vecPathStack, depth > 1 ? g_chainStack[depth - 2] : 0, g_chainStack.back());
  g_vecLeaves.push_back({text, filed.member, filed.groupIndex});
}

// Records every leaf at and below `node`; leaves the stack as it found it.
void WalkNode(DomNodeHandle node) {
  const ScopedName name(node);
  if (!node.hasChildNodes()) {
    AddLeaf(node.PeekText());
    NoteLeafInRecord(name.type());
    return;
  }
  for (DomNodeHandle child = node.GetfirstChild(); child; child = child.GetnextSibling()) {
    WalkNode(child);
  }
}

}  // namespace

std::string LeafPath(const LeafRecord& leaf) {
  return PathText(g_vecGroups[static_cast<std::size_t>(leaf.groupIndex)]) + "/" + *leaf.member;
}

void WalkDocument(const IXMLDOMDocument2Ptr& document) {
  g_leafTextStorage = document->GettextStorage();
  const DomNodeHandle root = document->GetdocumentElement()->Gethandle();
  g_vecPathStack.push_back(root.GetnodeName());
  g_chainStack.assign(1, 0);  // the document element alone
  NoteElement(0);
  for (DomNodeHandle child = root.GetfirstChild(); child; child = child.GetnextSibling()) {
    WalkNode(child);
  }
}
