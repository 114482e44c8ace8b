#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "platform/xml_tree.h"

namespace {

// XPath reports a query it cannot evaluate through the result; nothing is
// printed.
void IgnoreXPathError(void*, ReportedError) {}

}  // namespace

HRESULT Select(xmlDocPtr tree, xmlNodePtr context, const std::string& query,
               std::vector<xmlNodePtr>& nodes) {
  nodes.clear();
  if (!tree) return S_OK;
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
