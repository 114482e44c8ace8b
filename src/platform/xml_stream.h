#pragma once

// Reading a document as a stream of events, under the load rules of the
// DOM: nothing outside the document is read, internal entities are
// expanded, libxml2's limits stay on, and libxml2's process-wide state is
// left as it was. No tree is built, so memory stays the size of what the
// caller keeps.

#include <libxml/parser.h>

#include <cstddef>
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
// otherwise `failure` says where and why (inside an entity's text, at the
// reference to it), or stays empty when a callback stopped the parser
// (xmlStopParser), which then knows why itself: a reader takes its events
// through SaxEvents (sax_events.h), which keeps that why. A directory or an
// attribute value past libxml2's bound fails with a message that says so.
// The thread's parser is kept for its next stream, which libxml2 resets;
// the parser's name dictionary, which a reset keeps, may then hold names of
// earlier documents.
bool StreamFile(const std::string& path, const xmlSAXHandler& content, void* user,
                StreamFailure& failure);
bool StreamText(std::string_view xml, const xmlSAXHandler& content, void* user,
                StreamFailure& failure);

// The bytes of its document that `parser` has read so far.
unsigned long ConsumedBytes(xmlParserCtxtPtr parser);

// Holds the text that entities expand to within libxml2's own bound for a
// tree: up to XML_MAX_TEXT_LENGTH, and past that no more than ten times the
// document read so far. Read without a tree, libxml2 expands an entity anew
// at each reference, so that an entity of 100 KB referenced 100,000 times
// would make 10 GB of text.
class EntityExpansion {
 public:
  // Counts text of `length` bytes, or an element (0), that an entity
  // expands to; false once the bound is passed.
  bool Add(xmlParserCtxtPtr documentParser, std::size_t length);

 private:
  std::size_t output_ = 0;
  unsigned long consumed_ = 0;  // of the document, when last asked
};
