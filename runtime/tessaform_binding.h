#pragma once

// What the typed bindings that Tessaform generates build on: the error that
// a read throws, its options, the tables through which the reader fills the
// generated structs in one streaming pass, and the writer's primitives.
// Generated code uses what is in tessaform::detail; programs use the rest.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The tables and the writer that generated bindings use, by number: raised
// whenever either changes, so that a binding generated for another runtime
// refuses to compile instead of misreading its tables.
#define TESSAFORM_BINDING_RUNTIME 2

#include "tessaform_values.h"

namespace tessaform {

// A document that could not be read into its binding: not well-formed, or
// not of the binding's shape. Nothing half-filled is ever returned.
class ReadError : public std::runtime_error {
 public:
  // `line` is 0 when the document could not be opened at all. What an
  // element lacks is told at the end of its start tag, where libxml2 is
  // then: a missing attribute, element or text.
  ReadError(int line, int column, std::string path, const std::string& message);

  int line() const { return line_; }
  int column() const { return column_; }
  // The element path where reading stopped, such as /orders/order/amount,
  // with the names as the document writes them; empty before the first element.
  const std::string& path() const { return path_; }

 private:
  int line_;
  int column_;
  std::string path_;
};

// A document that could not be written: the previous file, if any, is kept.
class WriteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ReadOptions {
  // Elements and attributes that the binding has no field for are skipped,
  // so that a newer producer's document still reads; with this set they
  // make the read fail instead.
  bool rejectUnknown = false;
};

namespace detail {

struct TypeTable;

// One field of a generated struct, as the reader fills it.
struct FieldTable {
  enum Kind : std::uint8_t {
    kAttribute,
    kElement,  // a child element: a struct (`type`) or a value
    kText,     // the element's own text, beside attributes only
    kMarkup,   // the element's inner markup, kept as written
  };
  Kind kind;
  const char* uri;        // namespace URI of an attribute or element; "" for none
  const char* localName;  // of an attribute or element; "" for kText and kMarkup
  bool required;          // neither optional nor a vector: must be there
  bool repeated;          // a vector
  ValueType valueType;    // of a value; kString for kMarkup
  const TypeTable* type;  // of a child element that is a struct; null for a value
  // Where the next value or record goes: the field itself, its optional
  // made present, or a new last element of its vector. Gets the struct that
  // holds the field, returns a std::string, bool, std::int64_t, Decimal or
  // struct of `type`. Null for a vector of bools.
  void* (*slot)(void* object);
  // Of a vector of bools, which has no element to point to: appends the
  // value to it. Null otherwise.
  void (*appendBool)(void* object, bool value);
  // Of a repeated child element: removes its vector's last element, which
  // the streaming read has handed over. Null otherwise.
  void (*dropLast)(void* object);
  // Of a repeated child element: makes room for `count` elements when its
  // vector is full, so that a long list grows in few steps. Null otherwise.
  void (*makeRoom)(void* object, std::size_t count);
};

struct TypeTable {
  const FieldTable* fields;  // attributes, then child elements, then kText or kMarkup
  std::size_t fieldCount;
};

// The document element of a binding; it is always a struct.
struct RootTable {
  const char* uri;
  const char* localName;
  const TypeTable* type;
  // The writer puts a default namespace in scope somewhere, so that markup
  // says where its names have none.
  bool writesDefaultNamespace;
};

// Hands each record of one struct type over as soon as it closes, in
// whichever list of that type it stands, and drops it from that list then,
// so that memory stays the size of the records that are open.
struct RecordStream {
  const TypeTable* record;
  // Gets `context` and the record; returns false to end the read there.
  bool (*onRecord)(void* context, const void* record);
  void* context;
};

// A callback's verdict: one that returns nothing always goes on.
template <class Call, class... Args>
bool GoesOn(Call& call, const Args&... args) {
  if constexpr (std::is_void_v<std::invoke_result_t<Call&, const Args&...>>) {
    call(args...);
    return true;
  } else {
    return static_cast<bool>(call(args...));
  }
}

// Calls `onRecord` with the record, and with the document read so far
// where it takes that too.
template <class Record, class Root, class OnRecord>
bool HandOver(OnRecord& onRecord, const Record& record, const Root& soFar) {
  if constexpr (std::is_invocable_v<OnRecord&, const Record&, const Root&>) {
    return GoesOn(onRecord, record, soFar);
  } else {
    static_assert(std::is_invocable_v<OnRecord&, const Record&>,
                  "ReadEach: onRecord must take (const Record&) or (const Record&, const Root&)");
    return GoesOn(onRecord, record);
  }
}

// What a binding's ReadEach<Record> runs: `read(document, stream)` reads
// the file or the text into `document` with the stream of `record`.
template <class Record, class Root, class OnRecord, class Read>
Root ReadRecords(const TypeTable& record, OnRecord& onRecord, const Read& read) {
  Root document{};
  auto handOver = [&](const void* next) {
    return HandOver(onRecord, *static_cast<const Record*>(next),
                    static_cast<const Root&>(document));
  };
  using HandOverType = decltype(handOver);
  const RecordStream stream{
      &record,
      [](void* context, const void* next) { return (*static_cast<HandOverType*>(context))(next); },
      &handOver};
  read(static_cast<void*>(&document), stream);
  return document;
}

// Fill `root`, a struct of `table.type`, from the file or the text, or throw
// ReadError. Nothing outside the document is read; internal entities are
// expanded; every character of a value is kept. `stream` may be null; when
// its callback ends the read, `root` holds what was read until then.
void ReadFile(const std::string& path, const RootTable& table, void* root,
              const ReadOptions& options, const RecordStream* stream);
void ReadText(std::string_view xml, const RootTable& table, void* root, const ReadOptions& options,
              const RecordStream* stream);

// Builds a document as text: UTF-8 with an XML declaration, each element on
// a line of its own, indented by two spaces; an element with text or markup
// holds it on its line. Every value is escaped as it must be; one that XML
// cannot hold (bytes that are not UTF-8, a control character, U+FFFE, a
// number that is not finite) is a WriteError that names its element's path,
// or its attribute's. Names given to Open must outlive the element.
class XmlWriter {
 public:
  XmlWriter();

  // Starts an element, named as written ("p:name" or "name"), of the
  // namespace `uri` ("" for none). Without a prefix it declares `uri` as the
  // default namespace where the one in scope differs, so that the element
  // keeps its namespace below any parent.
  void Open(std::string_view qualifiedName, std::string_view uri);
  // Of the element just opened, before any content.
  void Namespace(std::string_view prefix, std::string_view uri);  // prefix "" for the default
  void Attribute(std::string_view qualifiedName, std::string_view value);
  // A literal would otherwise be taken for a bool.
  void Attribute(std::string_view qualifiedName, const char* value);
  void Attribute(std::string_view qualifiedName, bool value);
  void Attribute(std::string_view qualifiedName, std::int64_t value);
  // As the document wrote it, or in the shortest form; WriteError when the
  // program set a value that is not finite.
  void Attribute(std::string_view qualifiedName, const Decimal& value);
  // The element's own text, or its inner markup as it was read.
  void Text(std::string_view value);
  void Text(const char* value);
  void Text(bool value);
  void Text(std::int64_t value);
  void Text(const Decimal& value);
  void Markup(std::string_view markup);
  // Ends the element opened last, which is named again here.
  void Close(std::string_view qualifiedName);

  // The document, once its element is closed.
  const std::string& Document() const { return out_; }

 private:
  // Appends the value escaped, or refuses it where XML cannot hold it.
  void Append(std::string_view value, bool inAttribute, std::string_view attribute);
  std::string_view Number(char (&buffer)[32], const Decimal& value,
                          std::string_view attribute) const;
  [[noreturn]] void Refuse(std::string_view attribute, std::size_t fault) const;
  [[noreturn]] void Refuse(std::string_view attribute, const std::string& why) const;
  void EndStartTag();
  void NewLine();
  std::string_view DefaultNamespace() const;

  // A default namespace declared, and the depth of the element that declares it.
  struct DefaultDeclaration {
    int depth;
    std::string uri;
  };

  std::string out_;
  std::vector<DefaultDeclaration> defaults_;  // the innermost last
  // Of the open elements, as the generated code names them: its literals.
  std::vector<std::string_view> names_;
  int depth_ = 0;
  bool inStartTag_ = false;
  bool hasText_ = false;
};

// Replaces the file at `path`, or the file a symlink there names, with
// `content`, keeping its mode and owner; or throws WriteError naming `path`
// and what stood in the way, and leaves the previous file as it was: the
// content goes to a temporary file in the same directory first.
void WriteFile(const std::string& path, const std::string& content);

}  // namespace detail
}  // namespace tessaform
