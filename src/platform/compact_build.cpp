// Fills a compact tree from libxml2's SAX2 events, streamed under the DOM's
// load rules.

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/compact_tree.h"
#include "platform/sax_events.h"
#include "platform/xml_stream.h"
#include "platform/xml_tree.h"

namespace {

const char* AsText(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

// libxml2 hands every name out of one dictionary per document, so the same
// parts come as the same pointers: a small table of the names met last,
// found by those pointers, saves most lookups by text.
struct NameParts {
  const xmlChar* local;
  const xmlChar* prefix;
  const xmlChar* uri;
  bool operator==(const NameParts& other) const {
    return local == other.local && prefix == other.prefix && uri == other.uri;
  }
};

struct RecentName {
  NameParts parts;
  const CompactName* name;
};

// An element being filled, and its last child so far.
struct OpenNode {
  CompactNode* node;
  CompactNode* lastChild;
};

class Builder : public SaxEvents {
 public:
  Builder(CompactDocument& document, bool keepBlankText)
      : document_(document), keepBlankText_(keepBlankText) {
    open_.push_back({&document.Root(), nullptr});
  }

  static const xmlSAXHandler& Handler();

 private:
  template <class Event>
  static void Deliver(void* context, Event event) {
    SaxEvents::Deliver<Builder>(context, event);
  }

  void StartElement(const xmlChar* local, const xmlChar* prefix, const xmlChar* uri,
                    int namespaceCount, const xmlChar** namespaces, int attributeCount,
                    const xmlChar** attributes);
  void EndElement();
  void Characters(const xmlChar* text, int length);
  void AddOwnText(CompactKind kind, std::string_view text);
  void AddInstruction(const char* target, std::string_view data);
  void AddDocumentType(xmlParserCtxtPtr parser);

  void FlushText();
  void Append(CompactNode* node);
  const CompactName* Intern(const xmlChar* local, const xmlChar* prefix, const xmlChar* uri);
  const CompactMarkup* Markup(int namespaceCount, const xmlChar** namespaces, int attributeCount,
                              const xmlChar** attributes);

  CompactDocument& document_;
  const bool keepBlankText_;
  std::vector<OpenNode> open_;
  // Text arrives in pieces, of entities and of libxml2's buffers: a text node
  // is all the text between two other events (the arena's open text), and is
  // dropped when it is white space only.
  bool pendingBlank_ = true;
  std::array<RecentName, 64> recentNames_{};  // as many as six bits of a hash tell
  bool documentTypeAdded_ = false;
};

const xmlSAXHandler& Builder::Handler() {
  static const xmlSAXHandler handler = [] {
    xmlSAXHandler h{};
    h.startElementNs = [](void* c, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri,
                          int namespaceCount, const xmlChar** namespaces, int attributeCount,
                          int defaultedCount, const xmlChar** attributes) {
      Deliver(c, [&](Builder& b, xmlParserCtxtPtr parser) {
        b.CountEntityOutput(parser, 0);
        b.AddDocumentType(parser);
        // Attributes that the DTD defaults come last; libxml2's tree leaves
        // them out, as the document does not write them.
        b.StartElement(local, prefix, uri, namespaceCount, namespaces,
                       attributeCount - defaultedCount, attributes);
      });
    };
    h.endElementNs = [](void* c, const xmlChar*, const xmlChar*, const xmlChar*) {
      Deliver(c, [](Builder& b, xmlParserCtxtPtr) { b.EndElement(); });
    };
    h.characters = [](void* c, const xmlChar* text, int length) {
      Deliver(c, [&](Builder& b, xmlParserCtxtPtr parser) {
        b.CountEntityOutput(parser, static_cast<std::size_t>(length));
        b.Characters(text, length);
      });
    };
    h.cdataBlock = [](void* c, const xmlChar* text, int length) {
      Deliver(c, [&](Builder& b, xmlParserCtxtPtr parser) {
        b.CountEntityOutput(parser, static_cast<std::size_t>(length));
        b.AddOwnText(CompactKind::kCdata,
                     std::string_view(AsText(text), static_cast<std::size_t>(length)));
      });
    };
    // Inside the internal subset these belong to libxml2's DTD, as in its
    // own tree.
    h.comment = [](void* c, const xmlChar* text) {
      Deliver(c, [&](Builder& b, xmlParserCtxtPtr parser) {
        if (parser->inSubset) return xmlSAX2Comment(parser, text);
        b.AddDocumentType(parser);
        b.AddOwnText(CompactKind::kComment, AsText(text));
      });
    };
    h.processingInstruction = [](void* c, const xmlChar* target, const xmlChar* data) {
      Deliver(c, [&](Builder& b, xmlParserCtxtPtr parser) {
        if (parser->inSubset) return xmlSAX2ProcessingInstruction(parser, target, data);
        b.AddDocumentType(parser);
        b.AddInstruction(AsText(target), data ? AsText(data) : "");
      });
    };
    return h;
  }();
  return handler;
}

// libxml2 makes its DTD when the internal subset starts and puts it before
// whatever follows; its node here comes at the first event after it.
void Builder::AddDocumentType(xmlParserCtxtPtr parser) {
  if (documentTypeAdded_ || open_.size() != 1 || !parser->myDoc || !parser->myDoc->intSubset)
    return;
  documentTypeAdded_ = true;
  FlushText();
  xmlDtdPtr dtd = parser->myDoc->intSubset;
  CompactNode* node = document_.NewNode(CompactKind::kDocumentType);
  node->name = document_.Intern(dtd->name ? AsText(dtd->name) : "", nullptr, nullptr);
  node->dtd = reinterpret_cast<const xmlNode*>(dtd);
  dtd->_private = node;  // read as this node wherever libxml2 hands it out
  Append(node);
}

void Builder::StartElement(const xmlChar* local, const xmlChar* prefix, const xmlChar* uri,
                           int namespaceCount, const xmlChar** namespaces, int attributeCount,
                           const xmlChar** attributes) {
  FlushText();
  CompactNode* element = document_.NewNode(CompactKind::kElement);
  element->name = Intern(local, prefix, uri);
  element->markup = Markup(namespaceCount, namespaces, attributeCount, attributes);
  Append(element);
  open_.push_back({element, nullptr});
}

void Builder::EndElement() {
  FlushText();
  open_.pop_back();
}

// Every node that is no text ends the text before it, which must be complete
// before anything else takes room in the arena.
void Builder::AddOwnText(CompactKind kind, std::string_view text) {
  FlushText();
  CompactNode* node = document_.NewNode(kind);
  node->text = document_.Arena().Copy(text);
  node->textLength = static_cast<std::uint32_t>(text.size());
  Append(node);
}

void Builder::AddInstruction(const char* target, std::string_view data) {
  FlushText();
  const CompactName* name = document_.Intern(target, nullptr, nullptr);
  AddOwnText(CompactKind::kInstruction, data);
  open_.back().lastChild->name = name;
}

void Builder::Characters(const xmlChar* text, int length) {
  const std::string_view piece(AsText(text), static_cast<std::size_t>(length));
  CompactArena& arena = document_.Arena();
  if (arena.OpenTextLength() == 0) pendingBlank_ = true;
  pendingBlank_ = pendingBlank_ && IsBlankText(piece);
  arena.AppendToOpenText(piece);
  BoundText(arena.OpenTextLength());
}

void Builder::FlushText() {
  CompactArena& arena = document_.Arena();
  const std::size_t length = arena.OpenTextLength();
  if (length == 0) return;
  if (pendingBlank_ && !keepBlankText_) return arena.DropOpenText();
  const char* text = arena.KeepOpenText();
  CompactNode* node = document_.NewNode(CompactKind::kText);
  node->text = text;
  node->textLength = static_cast<std::uint32_t>(length);
  Append(node);
}

void Builder::Append(CompactNode* node) {
  OpenNode& parent = open_.back();
  (parent.lastChild ? parent.lastChild->nextSibling : parent.node->firstChild) = node;
  parent.lastChild = node;
}

const CompactName* Builder::Intern(const xmlChar* local, const xmlChar* prefix,
                                   const xmlChar* uri) {
  const NameParts parts{local, prefix, uri};
  // Fibonacci hashing: the dictionary packs names closely.
  const std::uint64_t hash = reinterpret_cast<std::uintptr_t>(local) * 0x9E3779B97F4A7C15ull;
  RecentName& recent = recentNames_[hash >> 58];
  if (!recent.name || !(recent.parts == parts))
    recent = {parts, document_.Intern(AsText(local), AsText(prefix), AsText(uri))};
  return recent.name;
}

// SAX2 hands namespaces as pairs of prefix and URI, attributes as five
// pointers each: local name, prefix, URI, and the value's start and end.
const CompactMarkup* Builder::Markup(int namespaceCount, const xmlChar** namespaces,
                                     int attributeCount, const xmlChar** attributes) {
  if (namespaceCount == 0 && attributeCount == 0) return nullptr;
  CompactArena& arena = document_.Arena();
  auto* markup = arena.NewArray<CompactMarkup>(1);
  auto* declared = arena.NewArray<CompactNamespace>(static_cast<std::size_t>(namespaceCount));
  for (int i = 0; i < namespaceCount; ++i) {
    const xmlChar* prefix = namespaces[2 * i];
    declared[i] = {prefix ? arena.Copy(AsText(prefix)) : nullptr,
                   arena.Copy(AsText(namespaces[2 * i + 1]))};
  }
  auto* values = arena.NewArray<CompactAttribute>(static_cast<std::size_t>(attributeCount));
  for (int i = 0; i < attributeCount; ++i) {
    const xmlChar** attribute = attributes + 5 * i;
    const std::string_view value(AsText(attribute[3]),
                                 static_cast<std::size_t>(attribute[4] - attribute[3]));
    values[i] = {Intern(attribute[0], attribute[1], attribute[2]), arena.Copy(value)};
  }
  *markup = {values, declared, static_cast<std::uint32_t>(attributeCount),
             static_cast<std::uint32_t>(namespaceCount)};
  return markup;
}

// A document that stops half way is dropped whole, its nodes with it.
template <class Stream>
CompactTree Load(Stream stream, bool keepBlankText) {
  auto document = std::make_shared<CompactDocument>();
  Builder builder(*document, keepBlankText);
  StreamFailure failure;
  Tree libxml;
  const bool complete = stream(Builder::Handler(), &builder, failure, libxml);
  try {
    builder.RethrowStop();  // a lack of memory goes on as std::bad_alloc
  } catch (const LimitPassed&) {
    return nullptr;
  }
  if (!complete || !libxml) return nullptr;
  document->AdoptLibxml(std::move(libxml));
  return document;
}

}  // namespace

CompactTree LoadCompactFile(const std::string& path, bool keepBlankText) {
  return Load([&](const xmlSAXHandler& content, void* user, StreamFailure& failure,
                  Tree& libxml) { return StreamFile(path, content, user, failure, libxml); },
              keepBlankText);
}

CompactTree LoadCompactText(std::string_view xml, bool keepBlankText) {
  return Load([&](const xmlSAXHandler& content, void* user, StreamFailure& failure,
                  Tree& libxml) { return StreamText(xml, content, user, failure, libxml); },
              keepBlankText);
}
