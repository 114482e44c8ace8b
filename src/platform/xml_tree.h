#pragma once

// The libxml2 side of the DOM: loading a tree under the document settings,
// and selecting nodes of it. Only the DOM's own sources include this.

#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/com_runtime.h"

using Tree = std::shared_ptr<xmlDoc>;

// libxml2 2.12 made the structured error callback take a const error.
#if LIBXML_VERSION >= 21200
using ReportedError = const xmlError*;
#else
using ReportedError = xmlErrorPtr;
#endif

inline xmlNodePtr AsNode(xmlDocPtr document) { return reinterpret_cast<xmlNodePtr>(document); }

// Parses the file or the text with libxml2's `options`, dropping every text
// node of white space only when `dropBlankText`. Null when it cannot be read
// or the parser reports what breaks well-formedness. Nothing outside the
// document is ever read.
Tree ParseFile(const std::string& path, int options, bool dropBlankText);
Tree ParseText(const std::string& xml, int options, bool dropBlankText);

// Like the DOM service, validates only a document that declares a DTD.
bool IsValid(xmlDocPtr document);

// Selects into `nodes`, in document order, what `query` reaches from
// `context`, or the first of it into `node`. A path of names, as generated
// code writes it, matches the names as the document writes them, whatever
// their namespaces; any other query is XPath, where the prefixes in scope at
// the context (or at the document element) can be used.
HRESULT SelectAll(xmlDocPtr tree, xmlNodePtr context, const std::string& query,
                  std::vector<xmlNodePtr>& nodes);
HRESULT SelectFirst(xmlDocPtr tree, xmlNodePtr context, const std::string& query, xmlNodePtr& node);
