#pragma once

// The one way in which readers of xml_stream.h take libxml2's events: the
// first failure of a callback stops the parse and is kept for after it,
// positions are those of the document, and the bounds of libxml2's own tree
// (what entities expand to, how long a text grows) hold for them too.

#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <array>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "platform/xml_stream.h"

// A line and column of the document. Inside an entity's text, that of the
// reference to the entity: the text has no lines of the document.
struct TextPosition {
  int line = 0;
  int column = 0;
};
TextPosition DocumentPosition(xmlParserCtxtPtr documentParser);

// What libxml2 keeps a text of its tree to, in bytes.
constexpr std::size_t kMaxTextLength = XML_MAX_TEXT_LENGTH;

// A bound of libxml2's own tree passed, and where.
struct LimitPassed {
  TextPosition where;
  std::string message;
};

namespace sax_events_detail {
constexpr std::array<bool, 256> BlankBytes() {
  std::array<bool, 256> table{};
  for (const char c : std::string_view(" \t\r\n")) table[static_cast<unsigned char>(c)] = true;
  return table;
}
constexpr std::array<bool, 256> kBlankBytes = BlankBytes();
}  // namespace sax_events_detail

// White space as XML has it: the space, the tab, CR and the line feed. A
// table costs less than four comparisons, and indentation runs through here.
inline bool IsBlankText(std::string_view text) {
  for (const char c : text) {
    if (!sax_events_detail::kBlankBytes[static_cast<unsigned char>(c)]) return false;
  }
  return true;
}

// The state that a reader's callbacks share; the reader derives from it and
// is the _private of the parse. One object per parse.
class SaxEvents {
 public:
  // Runs `event(user, parser)` for the callback's context unless an earlier
  // event failed. Whatever it throws is kept and stops the parser, and the
  // document's own when an entity's is reading, so nothing unwinds through
  // libxml2.
  template <class User, class Event>
  static void Deliver(void* context, Event event) {
    const auto parser = static_cast<xmlParserCtxtPtr>(context);
    User& user = *static_cast<User*>(parser->_private);
    SaxEvents& events = user;
    if (events.stop_) return;
    if (!events.documentParser_) events.documentParser_ = parser;
    try {
      event(user, parser);
    } catch (...) {
      events.Stop(parser);
    }
  }

  // After the parse: throws what stopped it, if anything did.
  void RethrowStop() const {
    if (stop_) std::rethrow_exception(stop_);
  }

  // The document's own parser: an entity's text comes through one of its own.
  xmlParserCtxtPtr DocumentParser() const { return documentParser_; }
  TextPosition Where() const { return DocumentPosition(documentParser_); }

  // Counts text of `length` bytes, or an element (0), that came through
  // `parser`; throws LimitPassed past the bound of EntityExpansion.
  void CountEntityOutput(xmlParserCtxtPtr parser, std::size_t length) {
    if (parser != documentParser_ && !entityExpansion_.Add(documentParser_, length))
      ThrowEntitiesTooLarge();
  }

  // Throws LimitPassed when a text that has grown to `length` bytes is past
  // libxml2's bound for a text.
  void BoundText(std::size_t length) const {
    if (length > kMaxTextLength) ThrowTextTooLong();
  }

 private:
  // Out of line, so that the callbacks that may throw stay small.
  [[noreturn]] void ThrowEntitiesTooLarge() const;
  [[noreturn]] void ThrowTextTooLong() const;
  void Stop(xmlParserCtxtPtr parser);

  xmlParserCtxtPtr documentParser_ = nullptr;
  EntityExpansion entityExpansion_;
  std::exception_ptr stop_;
};
