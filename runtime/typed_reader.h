#pragma once

// The reader of typed bindings: libxml2's events, through the tables of a
// binding, into its structs. Its core (typed_reader.cpp) reads the fields;
// what a struct keeps beside them (reader_keeping.cpp) is read only where a
// document holds any. Internal to the runtime.

#include <libxml/parser.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document_bytes.h"
#include "kept_content.h"
#include "platform/sax_events.h"
#include "tessaform_binding.h"

namespace tessaform {
namespace detail {
namespace reading {

using Name = const xmlChar*;

inline std::string_view View(Name text) { return reinterpret_cast<const char*>(text); }

inline std::string_view View(Name text, int length) {
  return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)};
}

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
inline bool HoldsMarkup(const Frame& frame) {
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
  // `bytesOf(source, n)` gives the document's first n bytes, `sizeOf` its
  // size, asked for only by a long list.
  Reader(const RootTable& root, void* object, const ReadOptions& options,
         const RecordStream* stream, BytesOfDocument bytesOf, SizeOfDocument sizeOf,
         const void* source)
      : memory_(lease_.memory()),
        root_(root),
        rootObject_(object),
        options_(options),
        stream_(stream),
        bytesOf_(bytesOf),
        sizeOf_(sizeOf),
        source_(source) {
    if (options_.report) *options_.report = ReadReport{};
    SwapBuffers();
  }
  ~Reader() { SwapBuffers(); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  static const xmlSAXHandler& Handler();
  // After the parse: throws what stopped it, or what libxml2 found.
  void Finish(bool complete, const StreamFailure& failure, const std::string& source) const;

 private:
  // The memory's buffers are the reader's while it reads, the memory's
  // again after.
  void SwapBuffers() {
    frames_.swap(memory_.frames);
    counts_.swap(memory_.counts);
    text_.swap(memory_.text);
    markupScope_.swap(memory_.markupScope);
    injections_.swap(memory_.injections);
    valueText_.swap(memory_.valueText);
  }
  template <class Event>
  static void Deliver(void* context, Event event) {
    SaxEvents::Deliver<Reader>(context, event);
  }

  bool StartPlainChild(xmlParserCtxtPtr parser, Name localName, Name prefix, Name uri,
                       int attributeCount, const xmlChar** attributes);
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
  const BytesOfDocument bytesOf_;
  const SizeOfDocument sizeOf_;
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

// By field, then occurrence, as the writer looks them up.
void SortValueTags(KeptContent& kept);

}  // namespace reading
}  // namespace detail
}  // namespace tessaform
