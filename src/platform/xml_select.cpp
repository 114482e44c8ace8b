#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <array>
#include <cstddef>
#include <string_view>

#include "platform/compact_tree.h"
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

// The compact tree knows the length of each name, so a name is compared at
// once.
bool Matches(const CompactNode* node, const Step& step) {
  switch (step.kind) {
    case Step::kText:
      return node->IsText();
    case Step::kComment:
      return node->kind == CompactKind::kComment;
    case Step::kElement:
      return node->kind == CompactKind::kElement &&
             std::string_view(node->name->written, node->name->writtenLength) == step.name;
  }
  return false;
}

const xmlNode* FirstChild(const xmlNode* node) { return node->children; }
const xmlNode* NextSibling(const xmlNode* node) { return node->next; }
const CompactNode* FirstChild(const CompactNode* node) { return node->firstChild; }
const CompactNode* NextSibling(const CompactNode* node) { return node->nextSibling; }

// Hands `found` the nodes below `node` that the `steps` reach, in document
// order, until it returns true; returns whether it did.
template <class Node, class Found>
bool Visit(const Node* node, std::string_view steps, Found& found) {
  const Step step = TakeStep(steps);
  for (const Node* child = FirstChild(node); child; child = NextSibling(child)) {
    if (!Matches(child, step)) continue;
    if (steps.empty() ? found(DomNodeHandle(child)) : Visit(child, steps, found)) return true;
  }
  return false;
}

// A path of names from `start`: the compact tree's own nodes, or, below an
// attribute or inside the DTD, libxml2's. A document type's children are the
// DTD's.
template <class Found>
void VisitFrom(DomNodeHandle start, std::string_view steps, Found& found) {
  const CompactNode* compact = start.Compact();
  if (compact && compact->kind == CompactKind::kDocumentType) {
    Visit(compact->dtd, steps, found);
  } else if (compact) {
    Visit(compact, steps, found);
  } else {
    Visit(start.Libxml(), steps, found);
  }
}

// XPath reports a query it cannot evaluate through the result; nothing is
// printed.
void IgnoreXPathError(void*, ReportedError) {}

HRESULT SelectByXPath(xmlDocPtr tree, xmlNodePtr context, const std::string& query,
                      std::vector<DomNodeHandle>& nodes) {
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
    if (found->nodeTab[i]->type != XML_NAMESPACE_DECL) nodes.emplace_back(found->nodeTab[i]);
  }
  return S_OK;
}

// XPath runs on libxml2's tree, made of the compact one on first need.
HRESULT SelectByXPath(const CompactDocument& document, DomNodeHandle context,
                      const std::string& query, std::vector<DomNodeHandle>& nodes) {
  xmlDocPtr tree = document.Mirror();
  xmlNodePtr start = context.Compact() ? document.MirrorOf(context.Compact())
                                       : const_cast<xmlNodePtr>(context.Libxml());
  if (!start) return E_FAIL;
  return SelectByXPath(tree, start, query, nodes);
}

// Where a path of names starts, and its steps; false for any other query.
bool ReadNamePath(const CompactDocument& document, DomNodeHandle context, std::string_view query,
                  DomNodeHandle& start, std::string_view& steps) {
  const bool absolute = !query.empty() && query.front() == '/';
  steps = absolute ? query.substr(1) : query;
  start = absolute ? DomNodeHandle(&document.Root()) : context;
  return IsNamePath(steps);
}

}  // namespace

HRESULT SelectAll(const CompactDocument& document, DomNodeHandle context,
                  const std::string& query, std::vector<DomNodeHandle>& nodes) {
  nodes.clear();
  DomNodeHandle start;
  std::string_view steps;
  if (!ReadNamePath(document, context, query, start, steps))
    return SelectByXPath(document, context, query, nodes);
  auto append = [&nodes](DomNodeHandle node) {
    nodes.push_back(node);
    return false;
  };
  VisitFrom(start, steps, append);
  return S_OK;
}

HRESULT SelectFirst(const CompactDocument& document, DomNodeHandle context,
                    const std::string& query, DomNodeHandle& node) {
  node = DomNodeHandle();
  DomNodeHandle start;
  std::string_view steps;
  if (ReadNamePath(document, context, query, start, steps)) {
    auto keep = [&node](DomNodeHandle found) {
      node = found;
      return true;
    };
    VisitFrom(start, steps, keep);
    return S_OK;
  }
  std::vector<DomNodeHandle> nodes;
  const HRESULT hr = SelectByXPath(document, context, query, nodes);
  if (!nodes.empty()) node = nodes.front();
  return hr;
}
