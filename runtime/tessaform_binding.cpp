#include "tessaform_binding.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/file_replace.h"
#include "platform/sax_events.h"
#include "platform/utf8_text.h"
#include "platform/xml_stream.h"

namespace tessaform {
namespace {

std::string Describe(int line, int column, const std::string& path, const std::string& message) {
  if (line == 0) return message;
  std::string where = "line " + std::to_string(line) + ", column " + std::to_string(column);
  if (!path.empty()) where += ", in " + path;
  return where + ": " + message;
}

}  // namespace

ReadError::ReadError(int line, int column, std::string path, const std::string& message)
    : std::runtime_error(Describe(line, column, path, message)),
      line_(line),
      column_(column),
      path_(std::move(path)) {}

namespace detail {
namespace {

using Name = const xmlChar*;

std::string_view View(Name text) { return reinterpret_cast<const char*>(text); }
std::string_view View(Name text, int length) {
  return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)};
}

// ---------------------------------------------------------------- escaping

// The length of the UTF-8 sequence at `text[i]`, a byte of 0x80 or more,
// when it encodes a character that XML can hold; 0 when it is not
// well-formed UTF-8 or is U+FFFE or U+FFFF.
std::size_t XmlCharacterLength(std::string_view text, std::size_t i) {
  std::uint32_t code = 0;
  const std::size_t length = DecodeUtf8Sequence(text, i, code);
  return code == 0xFFFE || code == 0xFFFF ? 0 : length;
}

// Whether a byte below 0x80 is a character that XML can hold.
bool IsXmlAscii(unsigned char c) { return c >= 0x20 || c == '\t' || c == '\n' || c == '\r'; }

constexpr std::size_t kFits = std::string_view::npos;

// Where `text` holds what XML cannot (see XmlCharacterLength), or kFits.
std::size_t XmlFault(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80 ? (IsXmlAscii(c) ? 1 : 0) : XmlCharacterLength(text, i);
    if (length == 0) return i;
    i += length;
  }
  return kFits;
}

// Appends `text` escaped, or returns where it holds what XML cannot, having
// appended some of it; kFits otherwise. In attributes, white space other
// than the space goes as a character reference, as the parser would turn
// it into a space; in text a CR would become a line feed.
std::size_t AppendEscaped(std::string& out, std::string_view text, bool inAttribute) {
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* reference = nullptr;
    switch (text[i]) {
      case '&':
        reference = "&amp;";
        break;
      case '<':
        reference = "&lt;";
        break;
      case '>':
        reference = "&gt;";
        break;
      case '\r':
        reference = "&#13;";
        break;
      case '"':
        reference = inAttribute ? "&quot;" : nullptr;
        break;
      case '\t':
        reference = inAttribute ? "&#9;" : nullptr;
        break;
      case '\n':
        reference = inAttribute ? "&#10;" : nullptr;
        break;
      default: {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x80) break;
        const std::size_t length = c < 0x80 ? 0 : XmlCharacterLength(text, i);
        if (length == 0) return i;
        i += length - 1;
        break;
      }
    }
    if (!reference) continue;
    out.append(text.data() + plain, i - plain);
    out += reference;
    plain = i + 1;
  }
  out.append(text.data() + plain, text.size() - plain);
  return kFits;
}

// ---------------------------------------------------------------- values

// Why a text is no value of its field's type.
struct BadValue {
  std::string message;
};

// Long texts are cut, so that a message stays a line.
std::string Shortened(std::string_view text) {
  constexpr std::size_t kShown = 40;
  if (text.size() <= kShown) return std::string(text);
  return std::string(text.substr(0, kShown)) + "...";
}

std::string Quoted(std::string_view text) { return "\"" + Shortened(text) + "\""; }

// The rules are tessaform_values.h's; the messages are the reader's.
bool ParseBool(std::string_view text) {
  bool value = false;
  if (ReadBool(text, value) != ValueFault::kNone)
    throw BadValue{"expected true or false, found " + Quoted(text)};
  return value;
}

std::int64_t ParseInt64(std::string_view text) {
  std::int64_t value = 0;
  const ValueFault fault = ReadInt64(text, value);
  if (fault == ValueFault::kNone) return value;
  if (fault == ValueFault::kOutOfRange)
    throw BadValue{"the integer " + Shortened(text) + " is out of range"};
  throw BadValue{"expected an integer, found " + Quoted(text)};
}

Decimal ParseDecimal(std::string_view text) {
  Decimal value;
  const ValueFault fault = ReadDecimal(text, value);
  if (fault == ValueFault::kNone) return value;
  if (fault == ValueFault::kOutOfRange)
    throw BadValue{"the number " + Shortened(text) + " is out of range"};
  throw BadValue{"expected a number, found " + Quoted(text)};
}

void StoreValue(const FieldTable& field, void* object, std::string_view text) {
  switch (field.valueType) {
    case ValueType::kString:
      static_cast<std::string*>(field.slot(object))->assign(text);
      return;
    case ValueType::kBool: {
      const bool value = ParseBool(text);
      if (field.appendBool) {
        field.appendBool(object, value);
      } else {
        *static_cast<bool*>(field.slot(object)) = value;
      }
      return;
    }
    case ValueType::kInt64: {
      const std::int64_t value = ParseInt64(text);
      *static_cast<std::int64_t*>(field.slot(object)) = value;
      return;
    }
    case ValueType::kDouble: {
      Decimal value = ParseDecimal(text);
      *static_cast<Decimal*>(field.slot(object)) = std::move(value);
      return;
    }
  }
}

// ---------------------------------------------------------------- advice

// The runtime's number rule, named once here.
bool IsFiniteNumber(std::string_view text) {
  double value = 0;
  return ReadDecimal(text, value) == ValueFault::kNone;
}

// The type that --type would need for a field of `type` to hold `text`.
const char* TypeThatHolds(ValueType type, std::string_view text) {
  std::int64_t integer = 0;
  if (type == ValueType::kBool && ReadInt64(text, integer) == ValueFault::kNone) return "integer";
  return IsFiniteNumber(text) ? "decimal" : "string";
}

// How to generate a binding that would accept the document.
std::string Advice(const char* option, const std::string& argument) {
  return std::string("; generate with ") + option + " " + argument + " to accept it";
}

// ---------------------------------------------------------------- reader

// A stream's callback asked to end the read: no error.
struct ReadEnded {};

// A struct's table with its names as the parser's dictionary holds them, so
// that a name matches by its pointer.
struct InternedType {
  const TypeTable* table = nullptr;
  std::vector<Name> localNames;
  std::vector<Name> uris;                 // null for no namespace
  std::vector<InternedType*> fieldTypes;  // of struct elements, once met
  const FieldTable* content = nullptr;    // the kText or kMarkup field
};

enum class FrameKind : std::uint8_t {
  kStruct,
  kValue,        // a child element whose text is a value
  kMarkupChild,  // an element inside a kMarkup field, written back as text
  kSkipped,      // unknown, with all it holds
};

// An open element.
struct Frame {
  Name prefix;
  Name localName;
  FrameKind kind;
  InternedType* type;       // of a struct
  const FieldTable* field;  // of a value, or the field a struct fills; null for the root
  void* object;             // the struct; for a value, the struct that holds it
  std::size_t textStart;    // where this element's text or markup begins in the buffer
  std::size_t countStart;   // where its fields' counts begin
  std::size_t cursor;       // the field to try first: the one matched last
  std::size_t scopeStart;   // where its namespace declarations in markup begin
  // Of a struct, where its start tag ends as libxml2 tells it: at the
  // tag's '>'. What the element lacks is told there, where the fix goes.
  TextPosition start;
};

// Content kept as written: that of a kMarkup field, or inside it.
bool HoldsMarkup(const Frame& frame) {
  return frame.kind == FrameKind::kMarkupChild ||
         (frame.kind == FrameKind::kStruct && frame.type->content &&
          frame.type->content->kind == FieldTable::kMarkup);
}

// The state of one read; libxml2's callbacks reach it through the parser's
// _private. Errors are thrown inside it and stop the parser in Deliver.
class Reader : public SaxEvents {
 public:
  // `expectedBytes` is the size of the input, or 0 when it is not known.
  Reader(const RootTable& root, void* object, const ReadOptions& options,
         const RecordStream* stream, std::size_t expectedBytes)
      : root_(root),
        rootObject_(object),
        options_(options),
        stream_(stream),
        expectedBytes_(expectedBytes) {}
  ~Reader() {
    if (dict_) xmlDictFree(dict_);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  static const xmlSAXHandler& Handler();
  // After the parse: throws what stopped it, or what libxml2 found.
  void Finish(bool complete, const StreamFailure& failure, const std::string& source) const;

 private:
  template <class Event>
  static void Deliver(void* context, Event event) {
    SaxEvents::Deliver<Reader>(context, event);
  }

  void Start(xmlParserCtxtPtr parser, Name localName, Name prefix, Name uri, int namespaceCount,
             const xmlChar** namespaces, int attributeCount, const xmlChar** attributes);
  void StartDocumentElement(xmlParserCtxtPtr parser, Name localName, Name prefix, Name uri,
                            int attributeCount, const xmlChar** attributes);
  void StartChild(Frame& parent, Name localName, Name prefix, Name uri, int attributeCount,
                  const xmlChar** attributes);
  void StartMarkupChild(Name localName, Name prefix, Name uri, int namespaceCount,
                        const xmlChar** namespaces, int attributeCount, const xmlChar** attributes);
  void DeclareInMarkup(Name prefix, Name uri, bool written);
  void PushStruct(Name localName, Name prefix, const FieldTable* field, InternedType* type,
                  void* object);
  void Push(Name localName, Name prefix, FrameKind kind, const FieldTable* field, void* object);
  void MakeRoom(const FieldTable& field, void* object, std::size_t size) const;
  void ReadAttributes(Frame& frame, int count, const xmlChar** attributes);
  void Unknown(const char* what, std::string_view name);
  void End();
  void EndStruct(const Frame& frame);
  void EndValue(const Frame& frame);
  void Pop();
  void Characters(std::string_view text, bool isCdata);
  void MarkupExtra(std::string_view open, std::string_view text, std::string_view close);
  void AppendInMarkup(std::string_view text, bool inAttribute);

  InternedType* Intern(const TypeTable* table);
  Name Lookup(const char* name);
  std::size_t FindField(Frame& frame, FieldTable::Kind kind, Name localName, Name uri) const;
  void Store(const FieldTable& field, void* object, std::string_view text);

  void CheckRequiredAttributes(const Frame& frame) const;
  void HandOver(const Frame& record);

  ReadError Error(const std::string& message) const;
  ReadError ErrorAt(TextPosition where, const std::string& message) const;
  std::string Path() const;
  std::string OptionPath() const;

  const RootTable& root_;
  void* rootObject_;
  const ReadOptions options_;
  const RecordStream* stream_;
  const std::size_t expectedBytes_;
  xmlDictPtr dict_ = nullptr;  // kept until the path of an error is built
  std::deque<InternedType> types_;
  std::unordered_map<const TypeTable*, InternedType*> typeOf_;
  std::vector<Frame> frames_;
  std::vector<std::size_t> counts_;  // of each open struct, how often each field was met
  // The text or markup of the open elements: of one value at a time, as no
  // element that collects it holds another that does.
  std::string text_;
  // The namespace declarations that the markup being read holds, as
  // prefix ("" for the default) and URI.
  std::vector<std::pair<std::string, std::string>> markupScope_;
};

const xmlSAXHandler& Reader::Handler() {
  static const xmlSAXHandler handler = [] {
    xmlSAXHandler h{};
    h.startElementNs = [](void* c, Name localName, Name prefix, Name uri, int namespaceCount,
                          const xmlChar** namespaces, int attributeCount, int,
                          const xmlChar** attributes) {
      Deliver(c, [&](Reader& r, xmlParserCtxtPtr parser) {
        r.CountEntityOutput(parser, 0);
        r.Start(parser, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                attributes);
      });
    };
    h.endElementNs = [](void* c, Name, Name, Name) {
      Deliver(c, [](Reader& r, xmlParserCtxtPtr) { r.End(); });
    };
    h.characters = [](void* c, Name text, int length) {
      Deliver(c, [&](Reader& r, xmlParserCtxtPtr parser) {
        r.CountEntityOutput(parser, static_cast<std::size_t>(length));
        r.Characters(View(text, length), false);
      });
    };
    h.cdataBlock = [](void* c, Name text, int length) {
      Deliver(c, [&](Reader& r, xmlParserCtxtPtr parser) {
        r.CountEntityOutput(parser, static_cast<std::size_t>(length));
        r.Characters(View(text, length), true);
      });
    };
    h.comment = [](void* c, Name text) {
      Deliver(c, [&](Reader& r, xmlParserCtxtPtr) { r.MarkupExtra("<!--", View(text), "-->"); });
    };
    h.processingInstruction = [](void* c, Name target, Name data) {
      Deliver(c, [&](Reader& r, xmlParserCtxtPtr) {
        const std::string_view rest = data && *data ? View(data) : "";
        r.MarkupExtra("<?" + std::string(View(target)) + (rest.empty() ? "" : " "), rest, "?>");
      });
    };
    return h;
  }();
  return handler;
}

Name Reader::Lookup(const char* name) {
  if (!*name) return nullptr;
  Name interned = xmlDictLookup(dict_, reinterpret_cast<Name>(name), -1);
  if (!interned) throw std::bad_alloc();
  return interned;
}

InternedType* Reader::Intern(const TypeTable* table) {
  InternedType*& known = typeOf_[table];
  if (known) return known;
  InternedType& type = types_.emplace_back();
  known = &type;
  type.table = table;
  type.fieldTypes.resize(table->fieldCount, nullptr);
  for (std::size_t i = 0; i < table->fieldCount; ++i) {
    const FieldTable& field = table->fields[i];
    type.localNames.push_back(Lookup(field.localName));
    type.uris.push_back(Lookup(field.uri));
    if (field.kind == FieldTable::kText || field.kind == FieldTable::kMarkup) type.content = &field;
  }
  return &type;
}

// Scans from the field matched last, as elements mostly come in the order
// of the fields and a repeated one comes again.
std::size_t Reader::FindField(Frame& frame, FieldTable::Kind kind, Name localName, Name uri) const {
  const InternedType& type = *frame.type;
  const std::size_t count = type.localNames.size();
  for (std::size_t step = 0, i = frame.cursor; step < count; ++step) {
    if (type.localNames[i] == localName && type.table->fields[i].kind == kind) {
      const Name want = type.uris[i];
      if (want == uri || (want && uri && std::strcmp(View(want).data(), View(uri).data()) == 0)) {
        frame.cursor = i;
        return i;
      }
    }
    i = i + 1 == count ? 0 : i + 1;
  }
  return count;
}

void Reader::Start(xmlParserCtxtPtr parser, Name localName, Name prefix, Name uri,
                   int namespaceCount, const xmlChar** namespaces, int attributeCount,
                   const xmlChar** attributes) {
  if (frames_.empty()) {
    StartDocumentElement(parser, localName, prefix, uri, attributeCount, attributes);
    return;
  }
  Frame& parent = frames_.back();
  if (HoldsMarkup(parent)) {
    StartMarkupChild(localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                     attributes);
  } else if (parent.kind == FrameKind::kStruct) {
    StartChild(parent, localName, prefix, uri, attributeCount, attributes);
  } else {
    const bool inValue = parent.kind == FrameKind::kValue;
    Push(localName, prefix, FrameKind::kSkipped, nullptr, nullptr);
    if (inValue) Unknown("element", View(localName));
  }
}

std::string Namespaced(const char* localName, const char* uri) {
  std::string named = "<" + std::string(localName) + ">";
  return named + (*uri ? " in " + std::string(uri) : " in no namespace");
}

void Reader::StartDocumentElement(xmlParserCtxtPtr parser, Name localName, Name prefix, Name uri,
                                  int attributeCount, const xmlChar** attributes) {
  dict_ = parser->dict;
  xmlDictReference(dict_);
  const char* foundUri = uri ? View(uri).data() : "";
  PushStruct(localName, prefix, nullptr, Intern(root_.type), rootObject_);
  if (std::strcmp(View(localName).data(), root_.localName) != 0 ||
      std::strcmp(foundUri, root_.uri) != 0) {
    throw Error("expected document element " + Namespaced(root_.localName, root_.uri) + ", found " +
                Namespaced(View(localName).data(), foundUri));
  }
  ReadAttributes(frames_.back(), attributeCount, attributes);
  CheckRequiredAttributes(frames_.back());
}

void Reader::StartChild(Frame& parent, Name localName, Name prefix, Name uri, int attributeCount,
                        const xmlChar** attributes) {
  const std::size_t index = FindField(parent, FieldTable::kElement, localName, uri);
  if (index == parent.type->localNames.size()) {
    Push(localName, prefix, FrameKind::kSkipped, nullptr, nullptr);
    Unknown("element", View(localName));
    return;
  }
  const FieldTable& field = parent.type->table->fields[index];
  const std::size_t count = counts_[parent.countStart + index]++;
  const bool again = count && !field.repeated;
  if (field.makeRoom) MakeRoom(field, parent.object, count);
  InternedType*& type = parent.type->fieldTypes[index];
  if (field.type && !type) type = Intern(field.type);
  if (field.type) {
    PushStruct(localName, prefix, &field, type, field.slot(parent.object));
  } else {
    Push(localName, prefix, FrameKind::kValue, &field, parent.object);
  }
  if (again)
    throw Error("element <" + std::string(View(localName)) + "> appears more than once" +
                Advice("--list", OptionPath()));
  ReadAttributes(frames_.back(), attributeCount, attributes);
  if (field.type) CheckRequiredAttributes(frames_.back());
}

void Reader::PushStruct(Name localName, Name prefix, const FieldTable* field, InternedType* type,
                        void* object) {
  Push(localName, prefix, FrameKind::kStruct, field, object);
  Frame& frame = frames_.back();
  frame.type = type;
  frame.start = Where();
  counts_.resize(frame.countStart + type->localNames.size(), 0);
}

void Reader::Push(Name localName, Name prefix, FrameKind kind, const FieldTable* field,
                  void* object) {
  frames_.push_back({prefix, localName, kind, nullptr, field, object, text_.size(), counts_.size(),
                     0, markupScope_.size(), TextPosition{}});
}

// Before a list grows past `size`: when it holds a power of two of at least
// kFirstGuess elements, its vector grows once to what the share of the
// input read so far suggests, instead of doubling again and again, each
// time into fresh memory. The guess is bounded, so that a short list early
// in a long document reserves no more than doubling a few times would.
void Reader::MakeRoom(const FieldTable& field, void* object, std::size_t size) const {
  constexpr std::size_t kFirstGuess = 1024;
  constexpr std::size_t kMostGrowth = 8;
  constexpr double kMargin = 1.05;
  if (size < kFirstGuess || (size & (size - 1)) != 0 || !expectedBytes_) return;
  if (stream_ && field.type == stream_->record) return;
  const unsigned long consumed = ConsumedBytes(DocumentParser());
  if (consumed == 0) return;
  const double guess = static_cast<double>(size) * kMargin * static_cast<double>(expectedBytes_) /
                       static_cast<double>(consumed);
  const double bounded = std::min(std::max(guess, 2.0 * static_cast<double>(size)),
                                  static_cast<double>(kMostGrowth * size));
  field.makeRoom(object, static_cast<std::size_t>(bounded));
}

void Reader::Unknown(const char* what, std::string_view name) {
  if (options_.rejectUnknown)
    throw Error("unexpected " + std::string(what) + " " + std::string(name));
}

// Attributes come as five pointers each: local name, prefix, URI, value and
// the end of the value.
void Reader::ReadAttributes(Frame& frame, int count, const xmlChar** attributes) {
  for (int i = 0; i < count; ++i, attributes += 5) {
    const std::size_t index =
        frame.kind == FrameKind::kStruct
            ? FindField(frame, FieldTable::kAttribute, attributes[0], attributes[2])
            : 0;
    if (frame.kind != FrameKind::kStruct || index == frame.type->localNames.size()) {
      Unknown("attribute", View(attributes[0]));
      continue;
    }
    ++counts_[frame.countStart + index];
    const std::string_view value =
        View(attributes[3], static_cast<int>(attributes[4] - attributes[3]));
    Store(frame.type->table->fields[index], frame.object, value);
  }
}

// Markup keeps the namespace declarations its names need from outside it,
// so that it means the same wherever it is written.
void Reader::StartMarkupChild(Name localName, Name prefix, Name uri, int namespaceCount,
                              const xmlChar** namespaces, int attributeCount,
                              const xmlChar** attributes) {
  const auto appendName = [this](Name namePrefix, Name name) {
    if (namePrefix) (text_ += View(namePrefix)) += ':';
    text_ += View(name);
  };
  const std::size_t scopeStart = markupScope_.size();
  text_ += '<';
  appendName(prefix, localName);
  for (int i = 0; i < namespaceCount; ++i, namespaces += 2)
    DeclareInMarkup(namespaces[0], namespaces[1], true);
  if (uri) {
    DeclareInMarkup(prefix, uri, false);
  } else if (!prefix && root_.writesDefaultNamespace) {
    DeclareInMarkup(nullptr, nullptr, false);
  }
  for (int i = 0; i < attributeCount; ++i) {
    const Name attributePrefix = attributes[5 * i + 1];
    if (attributePrefix && View(attributePrefix) != "xml")
      DeclareInMarkup(attributePrefix, attributes[5 * i + 2], false);
  }
  for (int i = 0; i < attributeCount; ++i, attributes += 5) {
    text_ += ' ';
    appendName(attributes[1], attributes[0]);
    text_ += "=\"";
    AppendInMarkup(View(attributes[3], static_cast<int>(attributes[4] - attributes[3])), true);
    text_ += '"';
  }
  text_ += '>';
  BoundText(text_.size());
  Push(localName, prefix, FrameKind::kMarkupChild, nullptr, nullptr);
  frames_.back().scopeStart = scopeStart;
}

// Writes the declaration unless the markup read so far has it in scope, or
// always where the document writes it.
void Reader::DeclareInMarkup(Name prefix, Name uri, bool written) {
  const std::string_view name = prefix ? View(prefix) : "";
  const std::string_view value = uri ? View(uri) : "";
  if (!written) {
    for (auto it = markupScope_.rbegin(); it != markupScope_.rend(); ++it) {
      if (it->first != name) continue;
      if (it->second == value) return;
      break;
    }
  }
  text_ += prefix ? " xmlns:" : " xmlns";
  text_ += name;
  text_ += "=\"";
  AppendInMarkup(value, true);
  text_ += '"';
  markupScope_.emplace_back(name, value);
}

void Reader::End() {
  const Frame& frame = frames_.back();
  switch (frame.kind) {
    case FrameKind::kStruct:
      EndStruct(frame);
      break;
    case FrameKind::kValue:
      EndValue(frame);
      break;
    case FrameKind::kMarkupChild:
      if (text_.size() == frame.textStart) {
        text_.back() = '/';
        text_ += '>';
      } else {
        text_ += "</";
        if (frame.prefix) (text_ += View(frame.prefix)) += ':';
        (text_ += View(frame.localName)) += '>';
      }
      BoundText(text_.size());
      break;
    case FrameKind::kSkipped:
      break;
  }
  Pop();
}

void Reader::EndStruct(const Frame& frame) {
  const InternedType& type = *frame.type;
  if (type.content) {
    const std::string_view content = std::string_view(text_).substr(frame.textStart);
    const bool present =
        type.content->kind == FieldTable::kMarkup ? !content.empty() : !IsBlankText(content);
    if (present) {
      ++counts_[frame.countStart + static_cast<std::size_t>(type.content - type.table->fields)];
      Store(*type.content, frame.object, content);
    }
  }
  for (std::size_t i = 0; i < type.table->fieldCount; ++i) {
    const FieldTable& field = type.table->fields[i];
    if (!field.required || counts_[frame.countStart + i]) continue;
    switch (field.kind) {
      case FieldTable::kAttribute:
        break;  // told at the start tag
      case FieldTable::kElement:
        throw ErrorAt(frame.start, "missing required element <" + std::string(field.localName) +
                                       ">" +
                                       Advice("--optional", OptionPath() + "/" + field.localName));
      case FieldTable::kText:
        throw ErrorAt(frame.start, "missing required text");
      case FieldTable::kMarkup:
        throw ErrorAt(frame.start, "missing required content");
    }
  }
  if (stream_ && frame.field && frame.field->repeated && frame.field->type == stream_->record)
    HandOver(frame);
}

// The record leaves its list before the callback's verdict takes effect,
// so that a document returned early holds none of the records handed over.
void Reader::HandOver(const Frame& record) {
  const bool goOn = stream_->onRecord(stream_->context, record.object);
  record.field->dropLast(frames_[frames_.size() - 2].object);
  if (!goOn) throw ReadEnded{};
}

// Right after the attributes, so that the error points at the start tag
// that lacks one.
void Reader::CheckRequiredAttributes(const Frame& frame) const {
  const TypeTable& table = *frame.type->table;
  for (std::size_t i = 0; i < table.fieldCount; ++i) {
    const FieldTable& field = table.fields[i];
    if (field.kind != FieldTable::kAttribute) break;  // attributes come first
    if (field.required && !counts_[frame.countStart + i])
      throw Error("missing required attribute " + std::string(field.localName) +
                  Advice("--optional", OptionPath() + "/@" + field.localName));
  }
}

void Reader::EndValue(const Frame& frame) {
  Store(*frame.field, frame.object, std::string_view(text_).substr(frame.textStart));
}

void Reader::Pop() {
  const Frame& frame = frames_.back();
  if (frame.kind != FrameKind::kMarkupChild) text_.resize(frame.textStart);
  counts_.resize(frame.countStart);
  markupScope_.resize(frame.scopeStart);
  frames_.pop_back();
}

// The value belongs to the innermost open element, or to its attribute.
void Reader::Store(const FieldTable& field, void* object, std::string_view text) {
  try {
    StoreValue(field, object, text);
  } catch (const BadValue& bad) {
    const bool attribute = field.kind == FieldTable::kAttribute;
    const std::string path = OptionPath() + (attribute ? "/@" + std::string(field.localName) : "");
    const std::string advice = Advice("--type", path + "=" + TypeThatHolds(field.valueType, text));
    if (!attribute) throw Error(bad.message + advice);
    throw Error("attribute " + std::string(field.localName) + ": " + bad.message + advice);
  }
}

// Text beside a struct's fields is not data: it is skipped, or refused.
void Reader::Characters(std::string_view text, bool isCdata) {
  if (frames_.empty()) return;
  const Frame& frame = frames_.back();
  const FieldTable* content = frame.kind == FrameKind::kStruct ? frame.type->content : nullptr;
  const bool asMarkup = HoldsMarkup(frame);
  if (asMarkup && isCdata) {
    ((text_ += "<![CDATA[") += text) += "]]>";
  } else if (asMarkup) {
    AppendInMarkup(text, false);
  } else if (frame.kind == FrameKind::kValue || content) {
    text_ += text;
  } else if (options_.rejectUnknown && frame.kind == FrameKind::kStruct && !IsBlankText(text)) {
    throw Error("unexpected text " + Quoted(text));
  }
  BoundText(text_.size());
}

// What libxml2 hands over is XML's, so that this holds but for a fault of its own.
void Reader::AppendInMarkup(std::string_view text, bool inAttribute) {
  if (AppendEscaped(text_, text, inAttribute) != kFits) throw Error("markup that XML cannot hold");
}

// Comments and instructions are kept in markup only.
void Reader::MarkupExtra(std::string_view open, std::string_view text, std::string_view close) {
  if (!frames_.empty() && HoldsMarkup(frames_.back())) ((text_ += open) += text) += close;
  BoundText(text_.size());
}

std::string Reader::Path() const {
  std::string path;
  for (const Frame& frame : frames_) {
    path += '/';
    if (frame.prefix) (path += View(frame.prefix)) += ':';
    path += View(frame.localName);
  }
  return path;
}

// By local names, as the generator's options name a path.
std::string Reader::OptionPath() const {
  std::string path;
  for (const Frame& frame : frames_) (path += '/') += View(frame.localName);
  return path;
}

ReadError Reader::Error(const std::string& message) const { return ErrorAt(Where(), message); }

ReadError Reader::ErrorAt(TextPosition where, const std::string& message) const {
  return ReadError(where.line, where.column, Path(), message);
}

// A limit passed is told like any other error, at the element where it was.
void Reader::Finish(bool complete, const StreamFailure& failure, const std::string& source) const {
  try {
    RethrowStop();
  } catch (const LimitPassed& limit) {
    throw ReadError(limit.where.line, limit.where.column, Path(), limit.message);
  } catch (const ReadEnded&) {
    return;
  }
  if (complete) return;
  if (failure.line == 0)
    throw ReadError(0, 0, "", "cannot read " + source + ": " + failure.message);
  throw ReadError(failure.line, failure.column, Path(), failure.message);
}

}  // namespace

void ReadFile(const std::string& path, const RootTable& table, void* root,
              const ReadOptions& options, const RecordStream* stream) {
  std::error_code unknown;
  const std::uintmax_t bytes = std::filesystem::file_size(path, unknown);
  Reader reader(table, root, options, stream, unknown ? 0 : static_cast<std::size_t>(bytes));
  StreamFailure failure;
  const bool complete = StreamFile(path, Reader::Handler(), &reader, failure);
  reader.Finish(complete, failure, path);
}

void ReadText(std::string_view xml, const RootTable& table, void* root, const ReadOptions& options,
              const RecordStream* stream) {
  Reader reader(table, root, options, stream, xml.size());
  StreamFailure failure;
  const bool complete = StreamText(xml, Reader::Handler(), &reader, failure);
  reader.Finish(complete, failure, "the text");
}

// ---------------------------------------------------------------- writer

namespace {

// XML has no number for what is not finite, and the reader would refuse
// it: such a number gives no text.
std::string_view Formatted(char (&buffer)[32], const Decimal& value) {
  const std::string_view spelling = value.spelling();
  if (!spelling.empty()) return spelling;
  if (!std::isfinite(value.value())) return {};
  return WrittenText(buffer, value.value());
}

std::string_view Formatted(char (&buffer)[32], std::int64_t value) {
  return WrittenText(buffer, value);
}

std::string_view Formatted(bool value) { return value ? "true" : "false"; }

}  // namespace

XmlWriter::XmlWriter() : out_("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") {}

void XmlWriter::Open(std::string_view qualifiedName, std::string_view uri) {
  EndStartTag();
  if (depth_ > 0) NewLine();
  (out_ += '<') += qualifiedName;
  names_.push_back(qualifiedName);
  inStartTag_ = true;
  hasText_ = false;
  ++depth_;
  if (qualifiedName.find(':') == std::string_view::npos && uri != DefaultNamespace())
    Namespace("", uri);
}

void XmlWriter::Namespace(std::string_view prefix, std::string_view uri) {
  out_ += " xmlns";
  if (!prefix.empty()) (out_ += ':') += prefix;
  out_ += "=\"";
  Append(uri, true, "xmlns");
  out_ += '"';
  if (prefix.empty()) defaults_.push_back({depth_, std::string(uri)});
}

void XmlWriter::Attribute(std::string_view qualifiedName, std::string_view value) {
  ((out_ += ' ') += qualifiedName) += "=\"";
  Append(value, true, qualifiedName);
  out_ += '"';
}

void XmlWriter::Attribute(std::string_view qualifiedName, const char* value) {
  Attribute(qualifiedName, std::string_view(value));
}

void XmlWriter::Attribute(std::string_view qualifiedName, bool value) {
  Attribute(qualifiedName, Formatted(value));
}

void XmlWriter::Attribute(std::string_view qualifiedName, std::int64_t value) {
  char buffer[32];
  Attribute(qualifiedName, Formatted(buffer, value));
}

void XmlWriter::Attribute(std::string_view qualifiedName, const Decimal& value) {
  char buffer[32];
  Attribute(qualifiedName, Number(buffer, value, qualifiedName));
}

void XmlWriter::Text(std::string_view value) {
  EndStartTag();
  Append(value, false, {});
  hasText_ = true;
}

void XmlWriter::Text(const char* value) { Text(std::string_view(value)); }

void XmlWriter::Text(bool value) { Text(Formatted(value)); }

void XmlWriter::Text(std::int64_t value) {
  char buffer[32];
  Text(Formatted(buffer, value));
}

void XmlWriter::Text(const Decimal& value) {
  char buffer[32];
  Text(Number(buffer, value, {}));
}

void XmlWriter::Markup(std::string_view markup) {
  const std::size_t fault = XmlFault(markup);
  if (fault != kFits) Refuse({}, fault);
  EndStartTag();
  out_ += markup;
  hasText_ = true;
}

void XmlWriter::Close(std::string_view qualifiedName) {
  if (!defaults_.empty() && defaults_.back().depth == depth_) defaults_.pop_back();
  names_.pop_back();
  --depth_;
  if (inStartTag_) {
    out_ += "/>";
  } else {
    if (!hasText_) NewLine();
    ((out_ += "</") += qualifiedName) += '>';
  }
  inStartTag_ = false;
  hasText_ = false;
  if (depth_ == 0) out_ += '\n';
}

void XmlWriter::Append(std::string_view value, bool inAttribute, std::string_view attribute) {
  const std::size_t fault = AppendEscaped(out_, value, inAttribute);
  if (fault != kFits) Refuse(attribute, fault);
}

std::string_view XmlWriter::Number(char (&buffer)[32], const Decimal& value,
                                   std::string_view attribute) const {
  const std::string_view text = Formatted(buffer, value);
  if (text.empty()) Refuse(attribute, "a number that is not finite, which XML cannot hold");
  return text;
}

void XmlWriter::Refuse(std::string_view attribute, std::size_t fault) const {
  Refuse(attribute, "bytes that are not UTF-8, or a character that XML cannot hold, at byte " +
                        std::to_string(fault));
}

// Names the element, or its attribute, whose value XML cannot hold.
void XmlWriter::Refuse(std::string_view attribute, const std::string& why) const {
  std::string path;
  for (std::string_view name : names_) (path += '/') += name;
  if (!attribute.empty()) (path += "/@") += attribute;
  throw WriteError("cannot write " + path + ": " + why);
}

void XmlWriter::EndStartTag() {
  if (!inStartTag_) return;
  out_ += '>';
  inStartTag_ = false;
}

std::string_view XmlWriter::DefaultNamespace() const {
  return defaults_.empty() ? std::string_view() : std::string_view(defaults_.back().uri);
}

void XmlWriter::NewLine() {
  out_ += '\n';
  out_.append(static_cast<std::size_t>(depth_) * 2, ' ');
}

// ---------------------------------------------------------------- files

void WriteFile(const std::string& path, const std::string& content) {
  const ReplaceResult result = ReplaceFile(path, content, Durability::kSynced);
  if (result.error != 0) throw WriteError("cannot write " + path + ": " + result.reason);
}

}  // namespace detail
}  // namespace tessaform
