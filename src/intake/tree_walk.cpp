#include "intake/tree_walk.h"

#include "model/group_table.h"

std::vector<LeafRecord> g_vecLeaves;
std::vector<std::string> g_vecPathStack;

namespace {

// A text node lends its value to its parent element and adds no name.
const char kTextNodeName[] = "#text";

class ScopedName {
 public:
  explicit ScopedName(std::string name) : pushed_(name != kTextNodeName) {
    if (pushed_) g_vecPathStack.push_back(std::move(name));
  }
  ~ScopedName() {
    if (pushed_) g_vecPathStack.pop_back();
  }
  ScopedName(const ScopedName&) = delete;
  ScopedName& operator=(const ScopedName&) = delete;

 private:
  bool pushed_;
};

}  // namespace

void WalkDocument(const IXMLDOMDocument2Ptr& document) {
  g_vecPathStack.push_back(document->GetdocumentElement()->GetnodeName());
  for (IXMLDOMNodePtr child = document->GetdocumentElement()->GetfirstChild(); child;
       child = child->GetnextSibling()) {
    WalkNode(child);
  }
}

void WalkNode(const IXMLDOMNodePtr& node) {
  const ScopedName name(node->GetnodeName());
  if (!node->hasChildNodes()) {
    AddLeaf(node->Gettext());
    return;
  }
  for (IXMLDOMNodePtr child = node->GetfirstChild(); child; child = child->GetnextSibling()) {
    WalkNode(child);
  }
}

void AddLeaf(std::string text) {
  std::string path;
  for (const std::string& name : g_vecPathStack) path.append("/").append(name);
  const std::int32_t groupIndex = FindOrAddGroup(g_vecPathStack);
  g_vecLeaves.push_back({std::move(path), std::move(text), groupIndex});
}
