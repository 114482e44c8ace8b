#pragma once

// The libxml2 side of the DOM: streaming a document into its tree under the
// document settings, validating, and selecting nodes. Only the DOM's own
// sources include this.

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlversion.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com_runtime.h"
#include "platform/compact_tree.h"
#include "platform/xml_dom.h"
#include "platform/xml_stream.h"

using Tree = std::shared_ptr<xmlDoc>;

// libxml2 2.12 made the structured error callback take a const error.
#if LIBXML_VERSION >= 21200
using ReportedError = const xmlError*;
#else
using ReportedError = xmlErrorPtr;
#endif

// StreamFile and StreamText, handing over the document that libxml2 makes
// meanwhile, which holds the DTD alone: the compact tree keeps it.
bool StreamFile(const std::string& path, const xmlSAXHandler& content, void* user,
                StreamFailure& failure, Tree& dtd);
bool StreamText(std::string_view xml, const xmlSAXHandler& content, void* user,
                StreamFailure& failure, Tree& dtd);

// Like the DOM service, validates only a document that declares a DTD.
bool IsValid(xmlDocPtr document);

// Selects into `nodes`, in document order, what `query` reaches from
// `context`, or the first of it into `node`. A path of names, as generated
// code writes it, matches the names as the document writes them, whatever
// their namespaces; any other query is XPath, where the prefixes in scope at
// the context (or at the document element) can be used.
HRESULT SelectAll(const CompactDocument& document, DomNodeHandle context,
                  const std::string& query, std::vector<DomNodeHandle>& nodes);
HRESULT SelectFirst(const CompactDocument& document, DomNodeHandle context,
                    const std::string& query, DomNodeHandle& node);
