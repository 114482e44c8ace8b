#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <string_view>

#include "platform/xml_tree.h"

namespace {

// A path of the kind that generated code asks for: names as the document
// writes them, prefix included, separated by '/', with text() and comment()
// as steps. It matches names, not namespaces, so that it finds what the
// generator saw under a default namespace or wherever a prefix is declared.
struct Step {
  enum Kind { kElement, kText, kComment } kind;
  std::string_view name;  // of an element
};

struct NamePath {
  bool absolute = false;
  std::vector<Step> steps;
};

bool IsName(std::string_view step) {
  if (step.empty() || step == "." || step == ".." || step.find("::") != step.npos) return false;
  return step.find_first_of("[]()@*|=!<>$,'\" \t\r\n") == step.npos;
}

// False for anything else, which goes to XPath.
bool ReadNamePath(std::string_view query, NamePath& path) {
  path.absolute = !query.empty() && query.front() == '/';
  if (path.absolute) query.remove_prefix(1);
  for (;;) {
    const std::string_view step = query.substr(0, query.find('/'));
    if (step == "text()") {
      path.steps.push_back({Step::kText, {}});
    } else if (step == "comment()") {
      path.steps.push_back({Step::kComment, {}});
    } else if (IsName(step)) {
      path.steps.push_back({Step::kElement, step});
    } else {
      return false;
    }
    if (step.size() == query.size()) return true;
    query.remove_prefix(step.size() + 1);
  }
}

std::string_view View(const xmlChar* text) {
  return text ? std::string_view(reinterpret_cast<const char*>(text)) : std::string_view();
}

// The element's name as written: "prefix:local" or "local".
bool HasWrittenName(const xmlNode* node, std::string_view name) {
  const std::string_view local = View(node->name);
  if (!node->ns || !node->ns->prefix) return name == local;
  const std::string_view prefix = View(node->ns->prefix);
  return name.size() == prefix.size() + 1 + local.size() &&
         name.compare(0, prefix.size(), prefix) == 0 && name[prefix.size()] == ':' &&
         name.substr(prefix.size() + 1) == local;
}

bool Matches(const xmlNode* node, const Step& step) {
  switch (step.kind) {
    case Step::kText:
      return node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE;
    case Step::kComment:
      return node->type == XML_COMMENT_NODE;
    case Step::kElement:
      return node->type == XML_ELEMENT_NODE && HasWrittenName(node, step.name);
  }
  return false;
}

// Collects, in document order, the nodes below `node` that the steps from
// `step` on reach; returns true once it has the first when `firstOnly`.
bool Collect(xmlNodePtr node, const NamePath& path, std::size_t step, bool firstOnly,
             std::vector<xmlNodePtr>& found) {
  for (xmlNodePtr child = node->children; child; child = child->next) {
    if (!Matches(child, path.steps[step])) continue;
    if (step + 1 < path.steps.size()) {
      if (Collect(child, path, step + 1, firstOnly, found)) return true;
      continue;
    }
    found.push_back(child);
    if (firstOnly) return true;
  }
  return false;
}

// XPath reports a query it cannot evaluate through the result; nothing is
// printed.
void IgnoreXPathError(void*, ReportedError) {}

HRESULT SelectByXPath(xmlDocPtr tree, xmlNodePtr context, const std::string& query,
                      std::vector<xmlNodePtr>& nodes) {
  std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> xpath(xmlXPathNewContext(tree),
                                                                         xmlXPathFreeContext);
  if (!xpath) return E_OUTOFMEMORY;
  xpath->node = context;
  xpath->error = IgnoreXPathError;
  xmlNodePtr scope = context->type == XML_DOCUMENT_NODE ? xmlDocGetRootElement(tree) : context;
  std::unique_ptr<xmlNsPtr, decltype(xmlFree)> inScope(scope ? xmlGetNsList(tree, scope) : nullptr,
                                                       xmlFree);
  for (xmlNsPtr* ns = inScope.get(); ns && *ns; ++ns) {
    if ((*ns)->prefix) xmlXPathRegisterNs(xpath.get(), (*ns)->prefix, (*ns)->href);
  }
  std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(query.c_str()), xpath.get()),
      xmlXPathFreeObject);
  if (!result || result->type != XPATH_NODESET) return E_FAIL;
  const xmlNodeSet* found = result->nodesetval;
  for (int i = 0; found && i < found->nodeNr; ++i) {
    // Namespace nodes of XPath are no DOM nodes.
    if (found->nodeTab[i]->type != XML_NAMESPACE_DECL) nodes.push_back(found->nodeTab[i]);
  }
  return S_OK;
}

}  // namespace

HRESULT Select(xmlDocPtr tree, xmlNodePtr context, const std::string& query, bool firstOnly,
               std::vector<xmlNodePtr>& nodes) {
  nodes.clear();
  if (!tree) return S_OK;
  NamePath path;
  if (!ReadNamePath(query, path)) return SelectByXPath(tree, context, query, nodes);
  Collect(path.absolute ? AsNode(tree) : context, path, 0, firstOnly, nodes);
  return S_OK;
}
