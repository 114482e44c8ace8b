#include "intake/tree_walk.h"

std::deque<LeafRecord> g_vecLeaves;

// Puts the node's name on the stack while the node is walked. A text node,
// the one node named "#text", lends its value to its parent element and adds
// no name; its type tells it apart without making its name.
class TreeWalk::ScopedName {
 public:
  ScopedName(LeafFiling& filing, DomNodeHandle node)
      : filing_(filing), type_(node.GetnodeType()), pushed_(type_ != NODE_TEXT) {
    if (pushed_) filing_.Enter(node.GetnodeName());
  }
  ~ScopedName() {
    if (pushed_) filing_.Leave();
  }
  ScopedName(const ScopedName&) = delete;
  ScopedName& operator=(const ScopedName&) = delete;

  LeafKind kind() const {
    return type_ == NODE_PROCESSING_INSTRUCTION ? LeafKind::kProcessingInstruction
                                                : LeafKind::kNode;
  }

 private:
  LeafFiling& filing_;
  DOMNodeType type_;
  bool pushed_;
};

// Records every leaf at and below `node`; leaves the stack as it found it.
void TreeWalk::WalkNode(DomNodeHandle node) {
  const ScopedName name(filing_, node);
  if (!node.hasChildNodes()) {
    const FiledLeaf filed = filing_.AddLeaf(name.kind());
    g_vecLeaves.push_back({node.PeekText(), filed.member, filed.groupIndex});
    return;
  }
  for (DomNodeHandle child = node.GetfirstChild(); child; child = child.GetnextSibling()) {
    WalkNode(child);
  }
}

void TreeWalk::Walk(const IXMLDOMDocument2Ptr& document) {
  g_vecLeaves.clear();
  textStorage_ = document->GettextStorage();
  const DomNodeHandle root = document->GetdocumentElement()->Gethandle();
  filing_.Start(root.GetnodeName());
  for (DomNodeHandle child = root.GetfirstChild(); child; child = child.GetnextSibling()) {
    WalkNode(child);
  }
  filing_.Finish();
}

LeafPaths::LeafPaths(const std::vector<LeafGroup>& groups) {
  groupPaths_.reserve(groups.size());
  for (const LeafGroup& group : groups) groupPaths_.push_back(PathText(group));
}

std::string LeafPaths::PathOf(const LeafRecord& leaf) const {
  std::string path;
  for (std::string_view part : PartsOf(leaf)) path.append(part);
  return path;
}
