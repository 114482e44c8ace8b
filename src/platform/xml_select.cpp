#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <array>
#include <cstddef>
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

// The bytes that make a step an XPath expression rather than a name: an
// operator, predicate, axis, wildcard, function or literal.
constexpr std::array<bool, 256> OperatorBytes() {
  std::array<bool, 256> table{};
  for (const char c : std::string_view("[]()@*|=!<>$,'\" \t\r\n"))
    table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<bool, 256> kOperatorBytes = OperatorBytes();

// A name as the document writes it. Called for every value a parser reads.
bool IsName(std::string_view step) {
  if (step.empty() || step == "." || step == "..") return false;
  char previous = 0;
  for (const char c : step) {
    if (kOperatorBytes[static_cast<unsigned char>(c)] || (c == ':' && previous == ':'))
      return false;
    previous = c;
  }
  return true;
}

// Takes the next step off the front of `rest`. Parsed as walked, since a
// parser asks for a path once for every value it reads.
Step TakeStep(std::string_view& rest) {
  const std::size_t slash = rest.find('/');
  const std::string_view text = rest.substr(0, slash);
  rest.remove_prefix(slash == std::string_view::npos ? rest.size() : slash + 1);
  if (text == "text()") return {Step::kText, {}};
  if (text == "comment()") return {Step::kComment, {}};
  return {Step::kElement, text};
}

// The steps after the leading '/' of an absolute path; false for any query
// that is not a path of names, which goes to XPath.
bool IsNamePath(std::string_view steps) {
  if (!steps.empty() && steps.back() == '/') return false;
  do {
    const Step step = TakeStep(steps);
    if (step.kind == Step::kElement && !IsName(step.name)) return false;
  } while (!steps.empty());
  return true;
}

// Takes the C string `written` off the front of `name`; false when `name`
// does not start with it. Compares as it goes, without measuring `written`
// first: most names that a step is tried on differ in their first byte.
bool TakeWritten(std::string_view& name, const xmlChar* written) {
  std::size_t i = 0;
  for (; written[i]; ++i) {
    if (i == name.size() || name[i] != static_cast<char>(written[i])) return false;
  }
  name.remove_prefix(i);
  return true;
}

// The element's name as written: "prefix:local" or "local".
bool HasWrittenName(const xmlNode* node, std::string_view name) {
  if (node->ns && node->ns->prefix) {
    if (!TakeWritten(name, node->ns->prefix) || name.empty() || name.front() != ':') return false;
    name.remove_prefix(1);
  }
  return TakeWritten(name, node->name) && name.empty();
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

// Hands `found` the nodes below `node` that the `steps` reach, in document
// order, until it returns true; returns whether it did.
template <class Found>
bool Visit(xmlNodePtr node, std::string_view steps, Found& found) {
  const Step step = TakeStep(steps);
  for (xmlNodePtr child = node->children; child; child = child->next) {
    if (!Matches(child, step)) continue;
    if (steps.empty() ? found(child) : Visit(child, steps, found)) return true;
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

// Where a path of names starts, and its steps; false for any other query.
bool ReadNamePath(xmlDocPtr tree, xmlNodePtr context, std::string_view query, xmlNodePtr& start,
                  std::string_view& steps) {
  const bool absolute = !query.empty() && query.front() == '/';
  steps = absolute ? query.substr(1) : query;
  start = absolute ? AsNode(tree) : context;
  return IsNamePath(steps);
}

}  // namespace

HRESULT SelectAll(xmlDocPtr tree, xmlNodePtr context, const std::string& query,
                  std::vector<xmlNodePtr>& nodes) {
  nodes.clear();
  if (!tree) return S_OK;
  xmlNodePtr start;
  std::string_view steps;
  if (!ReadNamePath(tree, context, query, start, steps))
    return SelectByXPath(tree, context, query, nodes);
  auto append = [&nodes](xmlNodePtr node) {
    nodes.push_back(node);
    return false;
  };
  Visit(start, steps, append);
  return S_OK;
}

HRESULT SelectFirst(xmlDocPtr tree, xmlNodePtr context, const std::string& query,
                    xmlNodePtr& node) {
  node = nullptr;
  if (!tree) return S_OK;
  xmlNodePtr start;
  std::string_view steps;
  if (ReadNamePath(tree, context, query, start, steps)) {
    auto keep = [&node](xmlNodePtr found) {
      node = found;
      return true;
    };
    Visit(start, steps, keep);
    return S_OK;
  }
  std::vector<xmlNodePtr> nodes;
  const HRESULT hr = SelectByXPath(tree, context, query, nodes);
  if (!nodes.empty()) node = nodes.front();
  return hr;
}
