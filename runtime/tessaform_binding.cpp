#include "tessaform_binding.h"

#include <libxml/parser.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <filesystem>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/sax_events.h"
#include "platform/utf8_text.h"
#include "platform/xml_stream.h"
#include "kept_content.h"
#include "xml_text.h"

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
  // What a field is looked up by: its names, and its kind.
  struct Key {
    Name localName;
    Name uri;  // null for no namespace
    FieldTable::Kind kind;
  };
  const TypeTable* table = nullptr;
  std::vector<Key> keys;
  std::vector<Name> prefixes;             // as the samples write them; null for none
  std::vector<InternedType*> fieldTypes;  // of struct elements, once met
  const FieldTable* content = nullptr;    // the kText or kMarkup field
  bool holdsMarkup = false;               // `content` is a kMarkup field
  bool requiresAttributes = false;
};

enum class FrameKind : std::uint8_t {
  kStruct,
  kValue,        // a child element whose text is a value
  kValueMarkup,  // a value whose element holds elements: its content kept as markup
  kUnknown,      // an element that the binding does not know, kept as markup
  kMarkupChild,  // an element inside a kMarkup field, a kUnknown or a kValueMarkup
  kSkipped,      // refused: the read ends there
};

// An open element.
struct Frame {
  Name prefix;
  Name localName;
  FrameKind kind;
  InternedType* type;       // of a struct
  const FieldTable* field;  // of a value, or the field a struct fills; null for the root
  void* object;             // the struct; for a value, the struct that holds it
  // Of a string value: the string it fills, which its text goes to straight.
  std::string* target;
  std::size_t textStart;    // where this element's text or markup begins in the buffer
  std::size_t contentStart;  // of markup, where what its start tag holds begins
  // Kept layout: of a kMarkup field or an unknown element, where it begins
  // in the document's bytes, so that it is kept as written; kNoRaw else.
  std::size_t rawStart;
  std::size_t countStart;   // where its fields' counts begin
  std::size_t cursor;       // the field to try first: the one matched last
  std::size_t scopeStart;   // where its namespace declarations in markup begin
  std::size_t injectionStart;  // where the declarations its markup leans on begin
  // Of a struct: the element field met last while its children come in
  // the fields' order, and what it keeps once it keeps anything.
  std::uint32_t lastField;
  KeptContent* kept;
  TagForm* form;  // of a value, once its tag keeps anything
  bool ordered;   // of a struct, `kept` notes its children's order
  bool inText;    // of a struct, its last child is a text of `kept`
  // Kept layout: of the text of a value or struct, 0 before any, 1 while
  // it is one CDATA section, 2 otherwise.
  std::uint8_t cdata;
  // Of a struct, where its start tag ends as libxml2 tells it: at the
  // tag's '>'. What the element lacks is told there, where the fix goes.
  TextPosition start;
};

constexpr std::size_t kNoRaw = static_cast<std::size_t>(-1);
constexpr std::size_t kNoField = static_cast<std::size_t>(-1);

// A value element open in a struct, which needs no frame of its own while
// it holds nothing but its text and its tag nothing that is kept: most
// elements of most documents.
struct OpenValue {
  const FieldTable* field = nullptr;  // null while none is open
  void* object;                       // the struct that holds it
  std::string* target;                // as Frame::target
  Name prefix;
  Name localName;
  std::size_t textStart;  // of a value that is not a string, in the buffer
};

// Content kept as written: that of a kMarkup field, or inside it.
bool HoldsMarkup(const Frame& frame) {
  return frame.kind == FrameKind::kMarkupChild || frame.kind == FrameKind::kUnknown ||
         frame.kind == FrameKind::kValueMarkup ||
         (frame.kind == FrameKind::kStruct && frame.type->holdsMarkup);
}

// Of the characters that libxml2 hands over, the bytes up to 0x20 are the
// four of white space, as XML holds no other control characters: so text is
// white space when no byte is above 0x20, which a word's bytes tell at once.
// Indentation between elements runs through here.
[[gnu::always_inline]] inline bool IsWhiteSpace(std::string_view text) {
  constexpr std::uint64_t kToHighBit = 0x5F5F5F5F5F5F5F5Full;  // 0x21 and above reach 0x80
  constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
  const auto blankWord = [&](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    return (((word + kToHighBit) | word) & kHighBits) == 0;
  };
  if (text.size() < 8) {
    for (const char c : text) {
      if (static_cast<unsigned char>(c) > 0x20) return false;
    }
    return true;
  }
  for (std::size_t i = 0; i + 8 < text.size(); i += 8) {
    if (!blankWord(i)) return false;
  }
  return blankWord(text.size() - 8);  // the last word may overlap the one before
}

// The start tag that libxml2 has just read, as the document wrote it, up
// to its '>' or "/>", where libxml2 then stands: back to its '<', which no
// attribute value holds. Empty where the buffer no longer holds it.
std::string_view RawStartTag(xmlParserCtxtPtr parser) {
  const xmlParserInputPtr input = parser->input;
  if (!input || !input->base || !input->cur) return {};
  for (const xmlChar* at = input->cur; at > input->base;) {
    if (*--at == '<')
      return {reinterpret_cast<const char*>(at), static_cast<std::size_t>(input->cur - at)};
  }
  return {};
}

// The '<' of the end tag that libxml2 has just read, back from its end,
// as an end tag holds no other.
const xmlChar* EndTagStart(xmlParserCtxtPtr parser) {
  const xmlChar* at = parser->input->cur;
  while (at > parser->input->base && *--at != '<') {
  }
  return at;
}

// Whether the element that libxml2 has just ended was written <a/>: its
// end comes right after the "/>".
bool EndedAsEmptyTag(xmlParserCtxtPtr parser) {
  const xmlParserInputPtr input = parser->input;
  return input && input->cur - input->base >= 2 && input->cur[-1] == '>' &&
         input->cur[-2] == '/';
}

// The encoding that the XML declaration names, if any.
const xmlChar* DeclaredEncoding(xmlParserCtxtPtr parser) {
#if LIBXML_VERSION >= 21400
  return xmlCtxtGetDeclaredEncoding(parser);
#else
  // libxml2 2.9 keeps a declared UTF-8 or UTF-16 apart from the others.
  return parser->encoding ? parser->encoding : parser->input ? parser->input->encoding : nullptr;
#endif
}

bool IsUtf8Name(std::string_view encoding) {
  const std::string lowered = Utf8LowerCase(encoding);
  return lowered == "utf-8" || lowered == "utf8";
}

// The XML declaration of the document, as the writer writes one: in
// UTF-8, with the document's version and standalone; empty when the
// document has none.
std::string XmlDeclaration(xmlParserCtxtPtr parser) {
#if LIBXML_VERSION >= 21400
  const int standalone = xmlCtxtGetStandalone(parser);
  const xmlChar* version = xmlCtxtGetVersion(parser);
#else
  const int standalone = parser->standalone;
  const xmlChar* version = parser->version;
#endif
  if (standalone == -1) return {};  // libxml2's mark of no declaration
  std::string declaration = "<?xml version=\"";
  declaration += version ? View(version) : "1.0";
  declaration += '"';
  if (const xmlChar* encoding = DeclaredEncoding(parser)) {
    const std::string_view declared = View(encoding);
    ((declaration += " encoding=\"") += IsUtf8Name(declared) ? declared : "UTF-8") += '"';
  }
  if (standalone >= 0) declaration += standalone ? " standalone=\"yes\"" : " standalone=\"no\"";
  return declaration + "?>";
}

// Where the start tag at `tag` in libxml2's buffer begins in the
// document's bytes: in a document of UTF-8, libxml2's count of bytes read
// is that of the document's own.
std::size_t ByteOffset(xmlParserCtxtPtr parser, const char* tag) {
  return ConsumedBytes(parser) -
         static_cast<std::size_t>(reinterpret_cast<const char*>(parser->input->cur) - tag);
}

// The document's bytes up to `length`, or fewer where it has not as many.
using BytesOfDocument = std::string (*)(const void* source, std::size_t length);

std::string BytesOfText(const void* source, std::size_t length) {
  return std::string(static_cast<const std::string_view*>(source)->substr(0, length));
}

// A pipe cannot be read twice.
std::string BytesOfFile(const void* source, std::size_t length) {
  const std::string& path = *static_cast<const std::string*>(source);
  std::error_code unknown;
  if (!std::filesystem::is_regular_file(path, unknown)) return {};
  std::string bytes(length, '\0');
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {};
  bytes.resize(std::fread(&bytes[0], 1, length, file));
  std::fclose(file);
  return bytes;
}

// What the reader of a thread keeps from one document to the next, so that
// the next finds its tables interned and its buffers grown. One read uses
// it at a time; a read inside another's callback (a ReadEach's) gets one of
// its own.
struct ReaderMemory {
  ReaderMemory() = default;
  ReaderMemory(const ReaderMemory&) = delete;
  ReaderMemory& operator=(const ReaderMemory&) = delete;
  ~ReaderMemory() {
    if (dict) xmlDictFree(dict);
  }

  // The types are interned in the parser's dictionary, which a parser kept
  // for the next document keeps too; another parser's makes them anew. The
  // reference keeps the names alive until the path of an error is built.
  void UseDictionary(xmlDictPtr parserDict) {
    if (parserDict == dict) return;
    if (dict) xmlDictFree(dict);
    dict = parserDict;
    xmlDictReference(dict);
    types.clear();
    typeOf.clear();
  }

  // What a read left open when it failed, and buffers that a large
  // document grew, go.
  void Clear() {
    constexpr std::size_t kKeptCapacity = 64 * 1024;
    frames.clear();
    counts.clear();
    markupScope.clear();
    injections.clear();
    for (std::string* buffer : {&text, &valueText}) {
      if (buffer->capacity() > kKeptCapacity) {
        std::string().swap(*buffer);
      } else {
        buffer->clear();
      }
    }
  }

  xmlDictPtr dict = nullptr;
  std::deque<InternedType> types;
  std::unordered_map<const TypeTable*, InternedType*> typeOf;
  std::vector<Frame> frames;
  std::vector<std::size_t> counts;  // of each open struct, how often each field was met
  // The text or markup of the open elements: of one value at a time, as no
  // element that collects it holds another that does.
  std::string text;
  // The namespace declarations that the markup being read holds, as
  // prefix ("" for the default) and URI, and those that it leans on from
  // outside it, at their place in `text`.
  std::vector<std::pair<std::string, std::string>> markupScope;
  std::vector<Injection> injections;
  // The text of a value whose content is kept as markup.
  std::string valueText;
  bool inUse = false;
};

// The thread's ReaderMemory while no other read uses it, else one of its own.
class MemoryLease {
 public:
  MemoryLease() {
    thread_local ReaderMemory cached;
    if (cached.inUse) own_ = std::make_unique<ReaderMemory>();
    memory_ = own_ ? own_.get() : &cached;
    memory_->Clear();
    memory_->inUse = true;
  }
  ~MemoryLease() { memory_->inUse = false; }
  MemoryLease(const MemoryLease&) = delete;
  MemoryLease& operator=(const MemoryLease&) = delete;

  ReaderMemory& memory() const { return *memory_; }

 private:
  std::unique_ptr<ReaderMemory> own_;
  ReaderMemory* memory_;
};

// The state of one read; libxml2's callbacks reach it through the parser's
// _private. Errors are thrown inside it and stop the parser in Deliver.
class Reader : public SaxEvents {
 public:
  // `expectedBytes` is the size of the input, or 0 when it is not known.
  // `bytesOf(source, n)` gives the document's first n bytes.
  Reader(const RootTable& root, void* object, const ReadOptions& options,
         const RecordStream* stream, std::size_t expectedBytes, BytesOfDocument bytesOf,
         const void* source)
      : memory_(lease_.memory()),
        root_(root),
        rootObject_(object),
        options_(options),
        stream_(stream),
        expectedBytes_(expectedBytes),
        bytesOf_(bytesOf),
        source_(source) {
    if (options_.report) *options_.report = ReadReport{};
    SwapBuffers();
  }
  ~Reader() { SwapBuffers(); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  static const xmlSAXHandler& Handler();
  void SwapBuffers() {
    frames_.swap(memory_.frames);
    counts_.swap(memory_.counts);
    text_.swap(memory_.text);
    markupScope_.swap(memory_.markupScope);
    injections_.swap(memory_.injections);
    valueText_.swap(memory_.valueText);
  }
  // After the parse: throws what stopped it, or what libxml2 found.
  void Finish(bool complete, const StreamFailure& failure, const std::string& source) const;

 private:
  template <class Event>
  static void Deliver(void* context, Event event) {
    SaxEvents::Deliver<Reader>(context, event);
  }

  bool StartPlainValue(xmlParserCtxtPtr parser, Name localName, Name prefix, Name uri);
  static std::size_t NextField(Frame& frame, Name localName, Name uri);
  // Any other element; out of line, so that the callback stays small.
  [[gnu::noinline]] static void StartElement(void* context, Name localName, Name prefix, Name uri,
                                             int namespaceCount, const xmlChar** namespaces,
                                             int attributeCount, int defaulted,
                                             const xmlChar** attributes);
  void Start(xmlParserCtxtPtr parser, Name localName, Name prefix, Name uri, int namespaceCount,
             const xmlChar** namespaces, int attributeCount, const xmlChar** attributes);
  void StartDocumentElement(xmlParserCtxtPtr parser, Name localName, Name prefix, Name uri,
                            int namespaceCount, const xmlChar** namespaces, int attributeCount,
                            const xmlChar** attributes);
  void StartChild(Frame& parent, Name localName, Name prefix, Name uri, int namespaceCount,
                  const xmlChar** namespaces, int attributeCount, const xmlChar** attributes);
  void StartUnknown(Frame& parent, Name localName, Name prefix, Name uri, int namespaceCount,
                    const xmlChar** namespaces, int attributeCount, const xmlChar** attributes);
  void StartMarkupChild(Name localName, Name prefix, Name uri, int namespaceCount,
                        const xmlChar** namespaces, int attributeCount, const xmlChar** attributes,
                        FrameKind kind);
  void StartMarkupInValue(Frame& value, Name localName, Name prefix, Name uri, int namespaceCount,
                          const xmlChar** namespaces, int attributeCount,
                          const xmlChar** attributes);
  void EndMarkupInValue(Frame& value);
  void KeepValueAsMarkup(Frame& value);
  void DeclareInMarkup(Name prefix, Name uri, bool written);
  void PushStruct(Name localName, Name prefix, const FieldTable* field, InternedType* type,
                  void* object);
  void Push(Name localName, Name prefix, FrameKind kind, const FieldTable* field, void* object);
  void MakeRoom(const FieldTable& field, void* object, std::size_t size) const;
  void ReadAttributes(Frame& frame, int count, const xmlChar** attributes);
  void KeepAttribute(Frame& frame, const xmlChar* const* attribute);
  void KeepStartTag(int namespaceCount, const xmlChar** namespaces, int attributeCount,
                    const xmlChar** attributes);
  void KeepAsWritten(xmlParserCtxtPtr parser, int namespaceCount, const xmlChar** namespaces,
                     int attributeCount, const xmlChar** attributes);
  void NoteRawStart(xmlParserCtxtPtr parser);
  bool KeepWrittenProlog(xmlParserCtxtPtr parser, std::string& prolog) const;
  std::string RawSince(const Frame& frame, xmlParserCtxtPtr parser, const xmlChar* end) const;
  void KeepTag(Frame& frame, Name prefix, Name expectedPrefix, int namespaceCount,
               const xmlChar** namespaces);
  // A string value open has its text already.
  void End(xmlParserCtxtPtr parser) {
    if (value_.field && value_.target) {
      value_.field = nullptr;
    } else {
      EndOther(parser);
    }
  }
  [[gnu::noinline]] void EndOther(xmlParserCtxtPtr parser);
  void EndStruct(Frame& frame);
  void EndValue(const Frame& frame);
  void EndUnknown(const Frame& frame, std::string raw);
  void CloseInMarkup(const Frame& frame, xmlParserCtxtPtr parser);
  void KeepEmptyForm(Frame& frame, xmlParserCtxtPtr parser);
  void Pop();
  // The text of the value open and indentation take the short way.
  void Characters(std::string_view text, bool isCdata) {
    if (value_.field) {
      AppendToValue(value_.target, text);
    } else if (!IsIndentation(text)) {
      OtherCharacters(text, isCdata);
    }
  }
  bool IsIndentation(std::string_view text) const {
    if (options_.keepLayout || frames_.empty()) return false;
    const Frame& frame = frames_.back();
    return frame.kind == FrameKind::kStruct && !frame.inText && !frame.type->content &&
           IsWhiteSpace(text);
  }
  [[gnu::noinline]] void OtherCharacters(std::string_view text, bool isCdata);
  void KeepText(Frame& frame, std::string_view text, bool isCdata);
  bool MixesCdata(const Frame& value, bool isCdata) const;
  void AppendToValue(std::string* target, std::string_view text);
  bool OpenPlainValue(const FieldTable& field, void* object, Name localName, Name prefix);
  void EndOpenValue();
  void GiveOpenValueAFrame();
  bool HasText(const Frame& frame) const;
  std::string_view ValueText(const Frame& value) const;
  void EndText(Frame& frame);
  void MarkupExtra(std::string_view open, std::string_view text, std::string_view close);
  void AppendInMarkup(std::string_view text, bool inAttribute);
  CapturedMarkup TakeCapture(const Frame& frame);


  KeptContent& Keep(Frame& frame);
  TagForm& FormOf(Frame& frame);
  void NoteChild(Frame& parent, ChildEntry::Kind kind, std::uint32_t index);
  void NoteUnknown(std::size_t ReadReport::*count, const std::string& path);

  InternedType* Intern(const TypeTable* table);
  Name Lookup(const char* name);
  Name PrefixOf(const char* written);
  std::size_t FindField(Frame& frame, FieldTable::Kind kind, Name localName, Name uri) const;
  void Store(const FieldTable& field, void* object, std::string_view text);

  void CheckRequiredAttributes(const Frame& frame) const;
  void HandOver(const Frame& record);
  void ForgetHandedOver(KeptContent& parent) const;

  ReadError Error(const std::string& message) const;
  ReadError ErrorAt(TextPosition where, const std::string& message) const;
  std::string Path() const;
  std::string OptionPath() const;

  const MemoryLease lease_;
  ReaderMemory& memory_;
  // The memory's buffers, held here while the read lasts, where they are
  // one step nearer.
  std::vector<Frame> frames_;
  std::vector<std::size_t> counts_;
  std::string text_;
  std::vector<std::pair<std::string, std::string>> markupScope_;
  std::vector<Injection> injections_;
  std::string valueText_;
  const RootTable& root_;
  void* rootObject_;
  const ReadOptions options_;
  const RecordStream* stream_;
  const std::size_t expectedBytes_;
  const BytesOfDocument bytesOf_;
  const void* const source_;
  // With the layout: the comments and instructions before the document
  // element, and whether it has ended.
  std::string prolog_;
  bool documentEnded_ = false;
  // With the layout, of the element starting: its start tag as written,
  // unless the DOCTYPE gives it attributes, where it begins, and how many
  // attributes the DOCTYPE gives it.
  std::string_view rawTag_;
  const char* tagStart_ = nullptr;
  int defaultedAttributes_ = 0;
  // With the layout: libxml2's offsets are those of the document's bytes,
  // as in a document of UTF-8, so that markup is kept as written.
  bool rawBytes_ = false;
  // The markup being read is that of a value, whose text is gathered in valueText_.
  bool inValueMarkup_ = false;
  OpenValue value_;
};

const xmlSAXHandler& Reader::Handler() {
  static const xmlSAXHandler handler = [] {
    xmlSAXHandler h{};
    h.startElementNs = [](void* c, Name localName, Name prefix, Name uri, int namespaceCount,
                          const xmlChar** namespaces, int attributeCount, int defaulted,
                          const xmlChar** attributes) {
      bool read = false;
      if (namespaceCount == 0 && attributeCount == 0) {
        Deliver(c, [&](Reader& r, xmlParserCtxtPtr parser) {
          read = r.StartPlainValue(parser, localName, prefix, uri);
        });
      }
      if (!read)
        StartElement(c, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                     defaulted, attributes);
    };
    h.endElementNs = [](void* c, Name, Name, Name) {
      Deliver(c, [](Reader& r, xmlParserCtxtPtr parser) { r.End(parser); });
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
  Name interned = xmlDictLookup(memory_.dict, reinterpret_cast<Name>(name), -1);
  if (!interned) throw std::bad_alloc();
  return interned;
}

// The prefix of a name as the samples write it, interned; null for none.
Name Reader::PrefixOf(const char* written) {
  const char* colon = std::strchr(written, ':');
  if (!colon) return nullptr;
  Name interned =
      xmlDictLookup(memory_.dict, reinterpret_cast<Name>(written), static_cast<int>(colon - written));
  if (!interned) throw std::bad_alloc();
  return interned;
}

InternedType* Reader::Intern(const TypeTable* table) {
  InternedType*& known = memory_.typeOf[table];
  if (known) return known;
  InternedType& type = memory_.types.emplace_back();
  known = &type;
  type.table = table;
  type.fieldTypes.resize(table->fieldCount, nullptr);
  for (std::size_t i = 0; i < table->fieldCount; ++i) {
    const FieldTable& field = table->fields[i];
    type.keys.push_back({Lookup(field.localName), Lookup(field.uri), field.kind});
    type.prefixes.push_back(PrefixOf(field.written));
    if (field.kind == FieldTable::kText || field.kind == FieldTable::kMarkup) type.content = &field;
    if (field.kind == FieldTable::kAttribute && field.required) type.requiresAttributes = true;
  }
  type.holdsMarkup = type.content && type.content->kind == FieldTable::kMarkup;
  return &type;
}

// Scans from the field after the one matched last, as elements mostly come
// in the order of the fields, then from that one, as a repeated one comes
// again. Names are the dictionary's, so a pointer tells each; a namespace
// URI that libxml2 did not take from its dictionary is compared as text.
std::size_t Reader::FindField(Frame& frame, FieldTable::Kind kind, Name localName, Name uri) const {
  const std::vector<InternedType::Key>& keys = frame.type->keys;
  const std::size_t count = keys.size();
  std::size_t i = frame.cursor;
  for (std::size_t step = 0; step < count; ++step) {
    i = i + 1 == count ? 0 : i + 1;
    const InternedType::Key& key = keys[i];
    if (key.localName != localName || key.kind != kind) continue;
    if (key.uri == uri || (key.uri && uri && std::strcmp(View(key.uri).data(), View(uri).data()) == 0)) {
      frame.cursor = i;
      return i;
    }
  }
  return count;
}

KeptContent& Reader::Keep(Frame& frame) {
  if (!frame.kept) {
    frame.kept = &KeptAccess::Make(frame.type->table->kept(frame.object));
    frame.kept->layout = options_.keepLayout;
  }
  return *frame.kept;
}

// A value has no struct of its own: its tag is kept by its parent's.
TagForm& Reader::FormOf(Frame& frame) {
  if (frame.kind == FrameKind::kStruct) return Keep(frame).tag;
  if (!frame.form) {
    Frame& parent = frames_[frames_.size() - 2];
    const auto field = static_cast<std::uint32_t>(frame.field - parent.type->table->fields);
    const std::size_t count = counts_[parent.countStart + field];
    const auto occurrence = static_cast<std::uint32_t>(count - 1);
    std::vector<ValueTag>& tags = Keep(parent).valueTags;
    tags.push_back({field, occurrence, {}});
    frame.form = &tags.back().form;
  }
  return *frame.form;
}

// Children in the fields' order cost nothing (StartChild tells them); the
// first that departs from it, or that no field holds, starts the record of
// their order with those met so far.
void Reader::NoteChild(Frame& parent, ChildEntry::Kind kind, std::uint32_t index) {
  if (!parent.ordered) {
    parent.ordered = true;
    KeptContent& kept = Keep(parent);
    kept.ordered = true;
    const TypeTable& table = *parent.type->table;
    for (std::uint32_t i = 0; i < table.fieldCount; ++i) {
      if (table.fields[i].kind != FieldTable::kElement) continue;
      kept.order.insert(kept.order.end(), counts_[parent.countStart + i],
                        ChildEntry{ChildEntry::kField, i});
    }
  }
  parent.kept->order.push_back({kind, index});
}

void Reader::NoteUnknown(std::size_t ReadReport::*count, const std::string& path) {
  ReadReport* report = options_.report;
  if (!report) return;
  if (!report->firstLine) {
    report->firstLine = Where().line;
    report->firstPath = path;
  }
  ++(report->*count);
}

// The element that most documents are mostly made of, read at the cost of
// a few comparisons: without the layout, a value whose tag holds neither a
// declaration nor an attribute and writes its field's prefix, the next of
// its struct's fields in their order or the same again in a list. False,
// with nothing done, for any other element.
// The element field after the one matched last, or that one again, when it
// is the one named: FindField's first two tries, as cheap as a switch.
std::size_t Reader::NextField(Frame& frame, Name localName, Name uri) {
  const std::vector<InternedType::Key>& keys = frame.type->keys;
  if (keys.empty()) return kNoField;
  std::size_t next = frame.cursor + 1;
  if (next == keys.size()) next = 0;
  for (const std::size_t index : {next, frame.cursor}) {
    const InternedType::Key& key = keys[index];
    if (key.localName == localName && key.uri == uri && key.kind == FieldTable::kElement) {
      frame.cursor = index;
      return index;
    }
  }
  return kNoField;
}

bool Reader::StartPlainValue(xmlParserCtxtPtr parser, Name localName, Name prefix, Name uri) {
  if (parser != DocumentParser() || options_.keepLayout || value_.field || frames_.empty())
    return false;
  Frame& parent = frames_.back();
  if (parent.kind != FrameKind::kStruct || parent.inText || parent.ordered ||
      parent.type->holdsMarkup)
    return false;
  const InternedType& type = *parent.type;
  const std::size_t index = NextField(parent, localName, uri);
  if (index == kNoField || index < parent.lastField || type.prefixes[index] != prefix)
    return false;
  const FieldTable& field = type.table->fields[index];
  std::size_t& count = counts_[parent.countStart + index];
  if (field.type || (count && !field.repeated)) return false;
  if (field.makeRoom) MakeRoom(field, parent.object, count);
  ++count;
  parent.lastField = static_cast<std::uint32_t>(index);
  return OpenPlainValue(field, parent.object, localName, prefix);
}

void Reader::StartElement(void* context, Name localName, Name prefix, Name uri,
                          int namespaceCount, const xmlChar** namespaces, int attributeCount,
                          int defaulted, const xmlChar** attributes) {
  Deliver(context, [&](Reader& r, xmlParserCtxtPtr parser) {
    r.CountEntityOutput(parser, 0);
    r.defaultedAttributes_ = defaulted;
    r.Start(parser, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
            attributes);
  });
}

void Reader::Start(xmlParserCtxtPtr parser, Name localName, Name prefix, Name uri,
                   int namespaceCount, const xmlChar** namespaces, int attributeCount,
                   const xmlChar** attributes) {
  if (options_.keepLayout) {
    // A tag as written lacks the attributes that the DOCTYPE gives it.
    const std::string_view tag = RawStartTag(parser);
    tagStart_ = tag.data();
    rawTag_ = defaultedAttributes_ == 0 ? tag : std::string_view();
  }
  if (value_.field) GiveOpenValueAFrame();  // it holds an element
  if (frames_.empty()) {
    StartDocumentElement(parser, localName, prefix, uri, namespaceCount, namespaces,
                         attributeCount, attributes);
    if (options_.keepLayout) KeepAsWritten(parser, namespaceCount, namespaces, attributeCount, attributes);
    return;
  }
  Frame& parent = frames_.back();
  if (parent.kind == FrameKind::kStruct && !parent.type->holdsMarkup) {
    EndText(parent);
    StartChild(parent, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
               attributes);
    if (options_.keepLayout) KeepAsWritten(parser, namespaceCount, namespaces, attributeCount, attributes);
  } else if (HoldsMarkup(parent)) {
    StartMarkupChild(localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                     attributes, FrameKind::kMarkupChild);
  } else {
    StartMarkupInValue(parent, localName, prefix, uri, namespaceCount, namespaces,
                       attributeCount, attributes);
  }
}

// From here on, the value's content is kept as written, and its text
// gathered apart: its text so far becomes markup.
void Reader::KeepValueAsMarkup(Frame& value) {
  valueText_.assign(ValueText(value));
  if (value.target) {
    value.target->clear();
  } else {
    text_.resize(value.textStart);
  }
  if (value.cdata == 1) {
    ((text_ += "<![CDATA[") += valueText_) += "]]>";
  } else {
    AppendInMarkup(valueText_, false);
  }
  value.kind = FrameKind::kValueMarkup;
  inValueMarkup_ = true;
}

// The content of a value that holds elements is kept as markup.
void Reader::StartMarkupInValue(Frame& value, Name localName, Name prefix, Name uri,
                                int namespaceCount, const xmlChar** namespaces,
                                int attributeCount, const xmlChar** attributes) {
  if (options_.rejectUnknown) {
    Push(localName, prefix, FrameKind::kSkipped, nullptr, nullptr);
    throw Error("unexpected element " + std::string(View(localName)));
  }
  KeepValueAsMarkup(value);
  StartMarkupChild(localName, prefix, uri, namespaceCount, namespaces, attributeCount, attributes,
                   FrameKind::kMarkupChild);
  NoteUnknown(&ReadReport::unknownElements, Path());
}

std::string Namespaced(const char* localName, const char* uri) {
  std::string named = "<" + std::string(localName) + ">";
  return named + (*uri ? " in " + std::string(uri) : " in no namespace");
}

void Reader::StartDocumentElement(xmlParserCtxtPtr parser, Name localName, Name prefix, Name uri,
                                  int namespaceCount, const xmlChar** namespaces,
                                  int attributeCount, const xmlChar** attributes) {
  memory_.UseDictionary(parser->dict);
  const char* foundUri = uri ? View(uri).data() : "";
  PushStruct(localName, prefix, nullptr, Intern(root_.type), rootObject_);
  if (std::strcmp(View(localName).data(), root_.localName) != 0 ||
      std::strcmp(foundUri, root_.uri) != 0) {
    throw Error("expected document element " + Namespaced(root_.localName, root_.uri) + ", found " +
                Namespaced(View(localName).data(), foundUri));
  }
  Frame& root = frames_.back();
  // The document's declarations stand for the samples' even where it has none.
  Keep(root).tag.declared = true;
  KeepTag(root, prefix, PrefixOf(root_.written), namespaceCount, namespaces);
  if (options_.keepLayout) {
    KeptContent& kept = Keep(root);
    kept.documentLayout = true;
    rawBytes_ = KeepWrittenProlog(parser, kept.prolog);
    if (!rawBytes_) {
      kept.prolog = XmlDeclaration(parser);
      if (!kept.prolog.empty()) kept.prolog += '\n';
      kept.prolog += prolog_;
    }
  }
  ReadAttributes(root, attributeCount, attributes);
  CheckRequiredAttributes(root);
}

// What stands before the document element as the document wrote it, its
// DOCTYPE included, where the document is UTF-8: read from the document's
// bytes, as libxml2's buffer may no longer hold them, up to the '<' of the
// document element, which is where libxml2's count of bytes says it is.
bool Reader::KeepWrittenProlog(xmlParserCtxtPtr parser, std::string& prolog) const {
  const xmlChar* encoding = DeclaredEncoding(parser);
  if (!tagStart_ || !bytesOf_ || (encoding && !IsUtf8Name(View(encoding)))) return false;
  const std::size_t length = ByteOffset(parser, tagStart_);
  std::string bytes = bytesOf_(source_, length + 1);
  const bool utf16 = bytes.find('\0') != std::string::npos ||
                     (!bytes.empty() && static_cast<unsigned char>(bytes[0]) >= 0xFE);
  if (bytes.size() != length + 1 || bytes.back() != '<' || utf16) return false;
  bytes.pop_back();
  prolog = std::move(bytes);
  return true;
}

// What the tag of a struct or a value says that the binding would write
// otherwise: another prefix, and the namespaces it declares.
void Reader::KeepTag(Frame& frame, Name prefix, Name expectedPrefix, int namespaceCount,
                     const xmlChar** namespaces) {
  if (prefix != expectedPrefix) {
    TagForm& form = FormOf(frame);
    form.hasPrefix = true;
    form.prefix = prefix ? View(prefix) : "";
  }
  if (namespaceCount == 0) return;
  TagForm& form = FormOf(frame);
  form.declared = true;
  for (int i = 0; i < namespaceCount; ++i, namespaces += 2) {
    form.declarations.push_back({namespaces[0] ? std::string(View(namespaces[0])) : "",
                                 namespaces[1] ? std::string(View(namespaces[1])) : ""});
  }
}

// Kept layout: of the element just started, its start tag and its markup
// as the document's bytes hold them.
void Reader::KeepAsWritten(xmlParserCtxtPtr parser, int namespaceCount,
                           const xmlChar** namespaces, int attributeCount,
                           const xmlChar** attributes) {
  KeepStartTag(namespaceCount, namespaces, attributeCount, attributes);
  NoteRawStart(parser);
}

// Kept layout: the start tag of a struct or value as written, where the
// writer would write it otherwise.
void Reader::KeepStartTag(int namespaceCount, const xmlChar** namespaces, int attributeCount,
                          const xmlChar** attributes) {
  Frame& frame = frames_.back();
  if (frame.kind != FrameKind::kStruct && frame.kind != FrameKind::kValue) return;
  std::string name = frame.prefix ? std::string(View(frame.prefix)) + ":" : std::string();
  name += View(frame.localName);
  // As written only where the DOCTYPE that gave its references their meaning is written too.
  if (!rawBytes_ || rawTag_.empty() ||
      (rawTag_.size() == name.size() + 1 && rawTag_.substr(1) == name))
    return;
  TagHash hash;
  hash.Add(name);
  for (int i = 0; i < namespaceCount; ++i, namespaces += 2) {
    hash.Add(namespaces[0] ? "xmlns:" + std::string(View(namespaces[0])) : "xmlns");
    hash.Add(namespaces[1] ? View(namespaces[1]) : "");
  }
  for (int i = 0; i < attributeCount; ++i, attributes += 5) {
    hash.Add(attributes[1] ? std::string(View(attributes[1])) + ":" + std::string(View(attributes[0]))
                           : std::string(View(attributes[0])));
    hash.Add(View(attributes[3], static_cast<int>(attributes[4] - attributes[3])));
  }
  TagForm& form = FormOf(frame);
  form.rawTag = rawTag_;
  form.rawHash = hash.value();
}

// Kept layout: where markup that is kept as written begins in the
// document's bytes: an unknown element at its '<', a kMarkup field's
// content after its start tag's '>'.
void Reader::NoteRawStart(xmlParserCtxtPtr parser) {
  Frame& frame = frames_.back();
  if (!rawBytes_ || rawTag_.empty()) return;
  const xmlParserInputPtr input = parser->input;
  const unsigned long here = ConsumedBytes(parser);  // the offset of input->cur
  if (frame.kind == FrameKind::kUnknown) {
    frame.rawStart = here - static_cast<std::size_t>(
                                input->cur - reinterpret_cast<const xmlChar*>(rawTag_.data()));
  } else if (HoldsMarkup(frame) && *input->cur == '>') {
    frame.rawStart = here + 1;
  }
}

// Kept layout: the markup that began at `frame.rawStart`, up to `end` in
// libxml2's buffer, as the document wrote it; empty where the buffer no
// longer holds its start. Its references mean what they meant, as the
// document's DOCTYPE is kept with it.
std::string Reader::RawSince(const Frame& frame, xmlParserCtxtPtr parser, const xmlChar* end) const {
  const xmlParserInputPtr input = parser->input;
  if (frame.rawStart == kNoRaw || parser != DocumentParser()) return {};
  const unsigned long bufferStart =
      ConsumedBytes(parser) - static_cast<unsigned long>(input->cur - input->base);
  if (frame.rawStart < bufferStart) return {};
  const auto start = reinterpret_cast<const char*>(input->base) + (frame.rawStart - bufferStart);
  return std::string(start, reinterpret_cast<const char*>(end));
}

void Reader::StartChild(Frame& parent, Name localName, Name prefix, Name uri, int namespaceCount,
                        const xmlChar** namespaces, int attributeCount,
                        const xmlChar** attributes) {
  const std::size_t index = FindField(parent, FieldTable::kElement, localName, uri);
  if (index == parent.type->keys.size()) {
    StartUnknown(parent, localName, prefix, uri, namespaceCount, namespaces, attributeCount,
                 attributes);
    return;
  }
  if (parent.ordered || index < parent.lastField) {
    NoteChild(parent, ChildEntry::kField, static_cast<std::uint32_t>(index));
  } else {
    parent.lastField = static_cast<std::uint32_t>(index);
  }
  const FieldTable& field = parent.type->table->fields[index];
  const std::size_t count = counts_[parent.countStart + index]++;
  const bool again = count && !field.repeated;
  if (field.makeRoom) MakeRoom(field, parent.object, count);
  InternedType*& type = parent.type->fieldTypes[index];
  if (field.type && !type) type = Intern(field.type);
  const Name expectedPrefix = parent.type->prefixes[index];
  if (field.type) {
    PushStruct(localName, prefix, &field, type, field.slot(parent.object));
  } else if (!again && prefix == expectedPrefix && namespaceCount == 0 && attributeCount == 0 &&
             OpenPlainValue(field, parent.object, localName, prefix)) {
    return;
  } else {
    Push(localName, prefix, FrameKind::kValue, &field, parent.object);
    if (field.valueType == ValueType::kString)
      frames_.back().target = static_cast<std::string*>(field.slot(parent.object));
  }
  if (again)
    throw Error("element <" + std::string(View(localName)) + "> appears more than once" +
                Advice("--list", OptionPath()));
  if (prefix != expectedPrefix || namespaceCount)
    KeepTag(frames_.back(), prefix, expectedPrefix, namespaceCount, namespaces);
  ReadAttributes(frames_.back(), attributeCount, attributes);
  if (field.type) CheckRequiredAttributes(frames_.back());
}

// Kept whole, as written, in its place among its parent's children.
void Reader::StartUnknown(Frame& parent, Name localName, Name prefix, Name uri,
                          int namespaceCount, const xmlChar** namespaces, int attributeCount,
                          const xmlChar** attributes) {
  if (options_.rejectUnknown) {
    Push(localName, prefix, FrameKind::kSkipped, nullptr, nullptr);
    throw Error("unexpected element " + std::string(View(localName)));
  }
  NoteChild(parent, ChildEntry::kUnknown,
            static_cast<std::uint32_t>(Keep(parent).unknownElements.size()));
  StartMarkupChild(localName, prefix, uri, namespaceCount, namespaces, attributeCount, attributes,
                   FrameKind::kUnknown);
  NoteUnknown(&ReadReport::unknownElements, Path());
}

void Reader::PushStruct(Name localName, Name prefix, const FieldTable* field, InternedType* type,
                        void* object) {
  Push(localName, prefix, FrameKind::kStruct, field, object);
  Frame& frame = frames_.back();
  frame.type = type;
  frame.cursor = type->keys.size() - 1;  // so that the first field is tried first
  frame.start = Where();
  counts_.resize(frame.countStart + type->keys.size(), 0);
  if (options_.keepLayout) frame.ordered = Keep(frame).ordered = true;
}

void Reader::Push(Name localName, Name prefix, FrameKind kind, const FieldTable* field,
                  void* object) {
  frames_.push_back({prefix, localName, kind, nullptr, field, object, nullptr, text_.size(),
                     text_.size(), kNoRaw, counts_.size(), 0, markupScope_.size(),
                     injections_.size(), 0, nullptr, nullptr, false, false, 0, TextPosition{}});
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

// Attributes come as five pointers each: local name, prefix, URI, value and
// the end of the value.
void Reader::ReadAttributes(Frame& frame, int count, const xmlChar** attributes) {
  for (int i = 0; i < count; ++i, attributes += 5) {
    const std::size_t index =
        frame.kind == FrameKind::kStruct
            ? FindField(frame, FieldTable::kAttribute, attributes[0], attributes[2])
            : 0;
    if (frame.kind != FrameKind::kStruct || index == frame.type->keys.size()) {
      KeepAttribute(frame, attributes);
      continue;
    }
    ++counts_[frame.countStart + index];
    const Name expectedPrefix = frame.type->prefixes[index];
    if (attributes[1] != expectedPrefix)
      FormOf(frame).attributePrefixes.emplace_back(static_cast<std::uint32_t>(index),
                                                   attributes[1] ? View(attributes[1]) : "");
    if (options_.keepLayout)
      FormOf(frame).attributeOrder.push_back(static_cast<std::uint32_t>(index));
    const std::string_view value =
        View(attributes[3], static_cast<int>(attributes[4] - attributes[3]));
    Store(frame.type->table->fields[index], frame.object, value);
  }
}

// An attribute that no field holds, written back on its element.
void Reader::KeepAttribute(Frame& frame, const xmlChar* const* attribute) {
  const std::string_view localName = View(attribute[0]);
  if (options_.rejectUnknown) throw Error("unexpected attribute " + std::string(localName));
  TagForm& form = FormOf(frame);
  if (options_.keepLayout)
    form.attributeOrder.push_back(TagForm::kUnknownAttribute |
                                  static_cast<std::uint32_t>(form.unknownAttributes.size()));
  std::string name = attribute[1] ? std::string(View(attribute[1])) + ":" : std::string();
  name += localName;
  NoteUnknown(&ReadReport::unknownAttributes, Path() + "/@" + name);
  form.unknownAttributes.push_back(
      {std::move(name), attribute[2] ? std::string(View(attribute[2])) : "",
       std::string(View(attribute[3], static_cast<int>(attribute[4] - attribute[3])))});
}

// Markup keeps the namespace declarations that its names need from outside
// it apart, so that it is written as it was where they are in scope, and
// means the same wherever it is written.
void Reader::StartMarkupChild(Name localName, Name prefix, Name uri, int namespaceCount,
                              const xmlChar** namespaces, int attributeCount,
                              const xmlChar** attributes, FrameKind kind) {
  const auto appendName = [this](Name namePrefix, Name name) {
    if (namePrefix) (text_ += View(namePrefix)) += ':';
    text_ += View(name);
  };
  const std::size_t textStart = text_.size();
  const std::size_t scopeStart = markupScope_.size();
  const std::size_t injectionStart = injections_.size();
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
  Push(localName, prefix, kind, nullptr, nullptr);
  Frame& frame = frames_.back();
  // An unknown element keeps its own tag; a kMarkup field's markup starts after its tag.
  if (kind == FrameKind::kUnknown) frame.textStart = textStart;
  frame.scopeStart = scopeStart;
  frame.injectionStart = injectionStart;
}

// Writes the declaration where the document writes it; else notes it as
// one that the markup leans on, unless the markup read so far has it.
void Reader::DeclareInMarkup(Name prefix, Name uri, bool written) {
  const std::string_view name = prefix ? View(prefix) : "";
  const std::string_view value = uri ? View(uri) : "";
  if (!written) {
    for (auto it = markupScope_.rbegin(); it != markupScope_.rend(); ++it) {
      if (it->first != name) continue;
      if (it->second == value) return;
      break;
    }
    injections_.push_back({text_.size(), {std::string(name), std::string(value)}});
  } else {
    text_ += prefix ? " xmlns:" : " xmlns";
    text_ += name;
    text_ += "=\"";
    AppendInMarkup(value, true);
    text_ += '"';
  }
  markupScope_.emplace_back(name, value);
}

void Reader::EndOther(xmlParserCtxtPtr parser) {
  if (value_.field) {
    EndOpenValue();
    return;
  }
  Frame& frame = frames_.back();
  switch (frame.kind) {
    case FrameKind::kStruct:
      EndText(frame);
      if (options_.keepLayout) KeepEmptyForm(frame, parser);
      if (frame.rawStart != kNoRaw) Keep(frame).rawMarkup = RawSince(frame, parser, EndTagStart(parser));
      if (frame.cdata == 1) FormOf(frame).cdata = true;
      EndStruct(frame);
      break;
    case FrameKind::kValue:
      if (options_.keepLayout) KeepEmptyForm(frame, parser);
      if (frame.cdata == 1) FormOf(frame).cdata = true;
      EndValue(frame);
      break;
    case FrameKind::kValueMarkup:
      EndMarkupInValue(frame);
      break;
    case FrameKind::kUnknown:
    case FrameKind::kMarkupChild:
      CloseInMarkup(frame, parser);
      if (frame.kind == FrameKind::kUnknown) EndUnknown(frame, RawSince(frame, parser, parser->input->cur));
      break;
    case FrameKind::kSkipped:
      break;
  }
  Pop();
  if (frames_.empty()) documentEnded_ = true;
}

// An element without content as the document wrote it: <a/> or <a></a>.
void Reader::CloseInMarkup(const Frame& frame, xmlParserCtxtPtr parser) {
  if (text_.size() == frame.contentStart && EndedAsEmptyTag(parser)) {
    text_.back() = '/';
    text_ += '>';
  } else {
    text_ += "</";
    if (frame.prefix) (text_ += View(frame.prefix)) += ':';
    (text_ += View(frame.localName)) += '>';
  }
  BoundText(text_.size());
}

// Kept layout: an element without content as the document wrote it, where
// the writer would write it otherwise.
void Reader::KeepEmptyForm(Frame& frame, xmlParserCtxtPtr parser) {
  const bool hasContent = HasText(frame) ||
                          (frame.kept && !frame.kept->order.empty());
  if (hasContent) return;
  const bool selfClosing = EndedAsEmptyTag(parser);
  // A struct is written <a/> and a value <a></a> unless kept otherwise.
  const bool differs = frame.kind == FrameKind::kStruct ? !selfClosing : selfClosing;
  if (differs) FormOf(frame).emptyForm = selfClosing ? TagForm::kSelfClosing : TagForm::kPair;
}

void Reader::EndMarkupInValue(Frame& value) {
  CapturedMarkup markup = TakeCapture(value);
  if (value.target) {
    *value.target = valueText_;
  } else {
    Store(*value.field, value.object, valueText_);
  }
  TagForm& form = FormOf(value);
  form.holdsMarkup = true;
  form.valueHash = MarkupHash(valueText_);
  form.innerMarkup = std::move(markup);
  valueText_.clear();
  inValueMarkup_ = false;
}

void Reader::EndUnknown(const Frame& frame, std::string raw) {
  Frame& parent = frames_[frames_.size() - 2];
  CapturedMarkup markup = TakeCapture(frame);
  markup.raw = std::move(raw);
  Keep(parent).unknownElements.push_back(std::move(markup));
}

// The markup that `frame` collected, with the declarations it leans on.
CapturedMarkup Reader::TakeCapture(const Frame& frame) {
  CapturedMarkup captured{text_.substr(frame.textStart), {}, {}};
  for (std::size_t i = frame.injectionStart; i < injections_.size(); ++i) {
    Injection injection = injections_[i];
    injection.offset -= frame.textStart;
    captured.injections.push_back(std::move(injection));
  }
  return captured;
}

// By field, then occurrence, as the writer looks them up: they come in the
// document's order, each field's in the order of its occurrences.
void SortValueTags(KeptContent& kept) {
  std::stable_sort(kept.valueTags.begin(), kept.valueTags.end(),
                   [](const ValueTag& a, const ValueTag& b) { return a.field < b.field; });
}

void Reader::EndStruct(Frame& frame) {
  const InternedType& type = *frame.type;
  if (type.content) {
    const bool markup = type.content->kind == FieldTable::kMarkup;
    const std::string_view content = std::string_view(text_).substr(frame.textStart);
    const bool present = markup ? !content.empty() : !IsBlankText(content);
    if (present)
      ++counts_[frame.countStart + static_cast<std::size_t>(type.content - type.table->fields)];
    if (present && markup) {
      CapturedMarkup captured = TakeCapture(frame);
      const std::string selfContained = captured.SelfContained();
      Store(*type.content, frame.object, selfContained);
      KeptContent& kept = Keep(frame);
      kept.markupRead = true;
      kept.markupHash = MarkupHash(selfContained);
      kept.markupInjections = std::move(captured.injections);
    } else if (present) {
      Store(*type.content, frame.object, content);
      if (frame.kept && options_.keepLayout) {
        // Written in its place among the children while it stays as read.
        frame.kept->textInPlace = true;
        frame.kept->textHash = MarkupHash(content);
      }
    }
  }
  if (frame.kept) SortValueTags(*frame.kept);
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
  Frame& parent = frames_[frames_.size() - 2];
  record.field->dropLast(parent.object);
  if (parent.ordered) ForgetHandedOver(*parent.kept);
  if (goOn) return;
  for (Frame& open : frames_) {
    if (open.kept) SortValueTags(*open.kept);
  }
  throw ReadEnded{};
}

// The place of a record handed over, the last of its parent's children,
// and the white space before it, so that a stream's memory stays flat.
void Reader::ForgetHandedOver(KeptContent& parent) const {
  parent.order.pop_back();
  const bool textBefore = !parent.order.empty() && parent.order.back().kind == ChildEntry::kText &&
                          parent.order.back().index + 1 == parent.texts.size();
  if (textBefore && IsWhiteSpace(parent.texts.back())) {
    parent.texts.pop_back();
    parent.order.pop_back();
  }
}

// Right after the attributes, so that the error points at the start tag
// that lacks one.
void Reader::CheckRequiredAttributes(const Frame& frame) const {
  if (!frame.type->requiresAttributes) return;
  const TypeTable& table = *frame.type->table;
  for (std::size_t i = 0; i < table.fieldCount; ++i) {
    const FieldTable& field = table.fields[i];
    if (field.kind != FieldTable::kAttribute) break;  // attributes come first
    if (field.required && !counts_[frame.countStart + i])
      throw Error("missing required attribute " + std::string(field.localName) +
                  Advice("--optional", OptionPath() + "/@" + field.localName));
  }
}

// Without the layout, a value whose tag keeps nothing is read without a
// frame.
bool Reader::OpenPlainValue(const FieldTable& field, void* object, Name localName, Name prefix) {
  if (options_.keepLayout) return false;
  std::string* target = field.valueType == ValueType::kString
                            ? static_cast<std::string*>(field.slot(object))
                            : nullptr;
  value_ = {&field, object, target, prefix, localName, text_.size()};
  return true;
}

void Reader::EndOpenValue() {
  if (!value_.target) {
    Store(*value_.field, value_.object, std::string_view(text_).substr(value_.textStart));
    text_.resize(value_.textStart);
  }
  value_.field = nullptr;
}

// The value holds more than text: it is read as any other element then.
void Reader::GiveOpenValueAFrame() {
  const OpenValue value = value_;
  value_.field = nullptr;
  Push(value.localName, value.prefix, FrameKind::kValue, value.field, value.object);
  Frame& frame = frames_.back();
  frame.target = value.target;
  frame.textStart = frame.contentStart = value.textStart;
}

// A string value holds its text already.
void Reader::EndValue(const Frame& frame) {
  if (!frame.target) Store(*frame.field, frame.object, std::string_view(text_).substr(frame.textStart));
}

void Reader::Pop() {
  const Frame& frame = frames_.back();
  // Most elements leave these as they found them.
  if (frame.kind != FrameKind::kMarkupChild && text_.size() != frame.textStart)
    text_.resize(frame.textStart);
  counts_.resize(frame.countStart);
  if (markupScope_.size() != frame.scopeStart) markupScope_.resize(frame.scopeStart);
  if (frame.kind != FrameKind::kMarkupChild && injections_.size() != frame.injectionStart)
    injections_.resize(frame.injectionStart);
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

void Reader::OtherCharacters(std::string_view text, bool isCdata) {
  if (frames_.empty()) return;
  Frame& frame = frames_.back();
  if (!options_.keepLayout && frame.kind == FrameKind::kValue) {
    AppendToValue(frame.target, text);
    return;
  }
  const FieldTable* content = frame.kind == FrameKind::kStruct ? frame.type->content : nullptr;
  if (HoldsMarkup(frame)) {
    if (isCdata) {
      ((text_ += "<![CDATA[") += text) += "]]>";
    } else {
      AppendInMarkup(text, false);
    }
    if (inValueMarkup_) valueText_ += text;
  } else if (frame.kind == FrameKind::kValue && options_.keepLayout && MixesCdata(frame, isCdata)) {
    // A value of CDATA sections and text keeps them apart as markup.
    KeepValueAsMarkup(frame);
    Characters(text, isCdata);
    return;
  } else if (frame.kind == FrameKind::kValue) {
    AppendToValue(frame.target, text);
    frame.cdata = frame.cdata == 0 && isCdata ? 1 : 2;
    return;
  } else if (content) {
    text_ += text;
    if (options_.keepLayout) {
      frame.cdata = frame.cdata == 0 && isCdata ? 1 : 2;
      // The struct's text in its place among its children, or its layout.
      if (content) KeepText(frame, text, isCdata);
    }
  } else if (frame.kind == FrameKind::kStruct) {
    KeepText(frame, text, isCdata);
    return;
  }
  BoundText(text_.size());
}

// Whether a value's text is no longer all text or one CDATA section: each
// section comes whole, in one call.
bool Reader::MixesCdata(const Frame& value, bool isCdata) const {
  return HasText(value) && (isCdata || value.cdata == 1);
}

// A string value's text goes to its string: taken whole, it is allocated
// at its size, as it mostly comes in one piece.
void Reader::AppendToValue(std::string* target, std::string_view text) {
  std::string& gathered = target ? *target : text_;
  if (target && gathered.empty()) {
    gathered = std::string(text);
  } else {
    gathered += text;
  }
  BoundText(gathered.size());
}

bool Reader::HasText(const Frame& frame) const {
  return frame.target ? !frame.target->empty() : text_.size() > frame.textStart;
}

// What a value's text is so far.
std::string_view Reader::ValueText(const Frame& value) const {
  return value.target ? std::string_view(*value.target)
                      : std::string_view(text_).substr(value.textStart);
}

// Text beside a struct's fields is no field's: kept in its place, or
// refused. White space there is indentation, kept with the layout only.
void Reader::KeepText(Frame& frame, std::string_view text, bool isCdata) {
  const bool blank = IsWhiteSpace(text);
  if (!blank && options_.rejectUnknown && !frame.type->content)
    throw Error("unexpected text " + Quoted(text));
  KeptContent* kept = frame.kept;
  if (!frame.inText) {
    if (blank && !options_.keepLayout) return;
    NoteChild(frame, ChildEntry::kText, static_cast<std::uint32_t>(Keep(frame).texts.size()));
    kept = frame.kept;
    kept->texts.emplace_back();
    frame.inText = true;
  }
  std::string& keptText = kept->texts.back();
  if (isCdata) {
    ((keptText += "<![CDATA[") += text) += "]]>";
  } else if (AppendEscaped(keptText, text, false) != kFits) {
    throw Error("text that XML cannot hold");
  }
  BoundText(keptText.size());
}

// A text beside a struct's fields ends where anything else begins.
void Reader::EndText(Frame& frame) {
  if (!frame.inText) return;
  frame.inText = false;
  if (!frame.type->content && !IsBlankText(frame.kept->texts.back()))
    NoteUnknown(&ReadReport::unknownTexts, Path());
}

// What libxml2 hands over is XML's, so that this holds but for a fault of its own.
void Reader::AppendInMarkup(std::string_view text, bool inAttribute) {
  if (AppendEscaped(text_, text, inAttribute) != kFits) throw Error("markup that XML cannot hold");
}

// Comments and instructions are kept in markup, and with the layout
// wherever they stand.
void Reader::MarkupExtra(std::string_view open, std::string_view text, std::string_view close) {
  if (value_.field && options_.keepLayout) GiveOpenValueAFrame();
  if (!frames_.empty() && HoldsMarkup(frames_.back())) {
    ((text_ += open) += text) += close;
    BoundText(text_.size());
    return;
  }
  if (!options_.keepLayout) return;
  std::string written = ((std::string(open) += text) += close);
  if (frames_.empty() && !documentEnded_) {
    (prolog_ += written) += '\n';
  } else if (frames_.empty()) {
    KeptContent& root = KeptAccess::Make(root_.type->kept(rootObject_));
    (root.epilog += '\n') += written;
  } else if (frames_.back().kind == FrameKind::kValue) {
    KeepValueAsMarkup(frames_.back());
    MarkupExtra(open, text, close);
  } else if (frames_.back().kind == FrameKind::kStruct) {
    Frame& frame = frames_.back();
    EndText(frame);
    KeptContent& kept = Keep(frame);
    NoteChild(frame, ChildEntry::kLayout, static_cast<std::uint32_t>(kept.texts.size()));
    kept.texts.push_back(std::move(written));
  }
}


std::string Reader::Path() const {
  std::string path;
  for (const Frame& frame : frames_) {
    path += '/';
    if (frame.prefix) (path += View(frame.prefix)) += ':';
    path += View(frame.localName);
  }
  if (value_.field) {
    path += '/';
    if (value_.prefix) (path += View(value_.prefix)) += ':';
    path += View(value_.localName);
  }
  return path;
}

// By local names, as the generator's options name a path.
std::string Reader::OptionPath() const {
  std::string path;
  for (const Frame& frame : frames_) (path += '/') += View(frame.localName);
  if (value_.field) (path += '/') += View(value_.localName);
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
  Reader reader(table, root, options, stream, unknown ? 0 : static_cast<std::size_t>(bytes),
                BytesOfFile, &path);
  StreamFailure failure;
  const bool complete = StreamFile(path, Reader::Handler(), &reader, failure);
  reader.Finish(complete, failure, path);
}

void ReadText(std::string_view xml, const RootTable& table, void* root, const ReadOptions& options,
              const RecordStream* stream) {
  Reader reader(table, root, options, stream, xml.size(), BytesOfText, &xml);
  StreamFailure failure;
  const bool complete = StreamText(xml, Reader::Handler(), &reader, failure);
  reader.Finish(complete, failure, "the text");
}

}  // namespace detail
}  // namespace tessaform
