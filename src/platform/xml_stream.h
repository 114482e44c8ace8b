#pragma once

// Reading a document as a stream of events, under the load rules of the
// DOM: nothing outside the document is read, internal entities are
// expanded, libxml2's limits stay on, and libxml2's process-wide state is
// left as it was. No tree is built, so memory stays the size of what the
// caller keeps.

#include <libxml/parser.h>

#include <string>
#include <string_view>

// Where and why a document could not be read.
struct StreamFailure {
  int line = 0;  // 0 when the document could not be opened
  int column = 0;
  std::string message;
};

// Reads the file or the text through the startElementNs, endElementNs,
// characters, cdataBlock, comment and processingInstruction callbacks of
// `content`; white space that libxml2 takes for indentation arrives as
// characters too. Each callback gets the parser context, whose _private is
// `user`. True when the whole document was read and is well-formed;
// otherwise `failure` says where and why, or stays empty when a callback
// stopped the parser (xmlStopParser), which then knows why itself.
bool StreamFile(const std::string& path, const xmlSAXHandler& content, void* user,
                StreamFailure& failure);
bool StreamText(std::string_view xml, const xmlSAXHandler& content, void* user,
                StreamFailure& failure);
