#pragma once

// What the typed bindings that Tessaform generates build on: the errors of
// a read and a write, the read's options and report, what a struct keeps
// beside its fields, and the tables through which the reader fills the
// generated structs in one streaming pass and the writer writes them.
// Generated code uses what is in tessaform::detail; programs use the rest.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// The tables and the writer that generated bindings use, by number: raised
// whenever either changes, so that a binding generated for another runtime
// refuses to compile instead of misreading its tables.
#define TESSAFORM_BINDING_RUNTIME 4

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

// How much a read kept of what the binding has no field for: such content
// is written back where it was.
struct ReadReport {
  std::size_t unknownElements = 0;
  std::size_t unknownAttributes = 0;
  std::size_t unknownTexts = 0;  // text beside elements of a struct that holds none
  // Of the first of them: its line, and its path such as /a/b or /a/@c;
  // 0 and empty when there is none.
  int firstLine = 0;
  std::string firstPath;
};

struct ReadOptions {
  // Elements, attributes and text that the binding has no field for are
  // kept and written back, so that a newer producer's document still reads
  // and comes back whole; with this set they make the read fail instead.
  bool rejectUnknown = false;
  // Keeps the layout too: the white space between elements, comments and
  // processing instructions, the order of attributes, the XML declaration
  // and the form of empty elements, so that a document read and written
  // back unchanged is the same text. It costs memory for every element.
  bool keepLayout = false;
  // Filled by the read when set.
  ReadReport* report = nullptr;
};

namespace detail {
struct KeptContent;
struct KeptAccess;
}  // namespace detail

// What a struct read from a document keeps beside its fields, so that the
// document comes back as it was: the order of its children where it departs
// from the order of the fields, the elements, attributes and text that the
// binding has no field for, the namespace declarations and prefixes as
// written and, when asked for, the layout. Empty for a struct that the
// program made; it copies with its struct, and operator== of the struct
// compares the order and the unknown content that it holds.
class Kept {
 public:
  Kept() noexcept;
  Kept(const Kept& other);
  Kept(Kept&& other) noexcept;
  Kept& operator=(const Kept& other);
  Kept& operator=(Kept&& other) noexcept;
  ~Kept();

  bool empty() const { return !content_; }
  // Forgets all of it: the struct is then written as one that the program made.
  void clear();

 private:
  friend struct detail::KeptAccess;
  std::unique_ptr<detail::KeptContent> content_;
};

namespace detail {

struct TypeTable;

// One field of a generated struct, as the reader fills it and the writer
// writes it.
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
  const char* written;    // the name as the samples write it: "p:name" or "name"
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
  // How many values the struct holds: its vector's size, 0 or 1 for an
  // optional, 1 otherwise; and the `index`th of them, of the type that
  // `slot` returns (a vector of bools gives BoolAt's).
  std::size_t (*count)(const void* object);
  const void* (*at)(const void* object, std::size_t index);
};

struct TypeTable {
  const FieldTable* fields;  // attributes, then child elements, then kText or kMarkup
  std::size_t fieldCount;
  Kept& (*kept)(void* object);
};

// The document element of a binding; it is always a struct.
struct RootTable {
  const char* uri;
  const char* localName;
  const char* written;
  const TypeTable* type;
  // The writer puts a default namespace in scope somewhere, so that markup
  // says where its names have none.
  bool writesDefaultNamespace;
  // What a document that the program made declares at its document
  // element: prefix ("" for the default) and URI, in pairs.
  const char* const* declarations;
  std::size_t declarationCount;
};

// A bool of a std::vector<bool>, which has none to point to.
inline const void* BoolAt(const std::vector<bool>& values, std::size_t index) {
  static constexpr bool kValues[] = {false, true};
  return &kValues[values[index] ? 1 : 0];
}

// The rows of the tables are built from pointers to members, so that the
// member's type decides every column that follows from it, and a row that
// does not fit its member does not compile.

// A struct that Tessaform generated: it keeps what its fields do not in the
// member that the generator names kKeptMember.
template <class T, class = void>
struct IsBoundStruct : std::false_type {};
template <class T>
struct IsBoundStruct<T, std::void_t<decltype(&T::tessaform_kept)>>
    : std::is_same<decltype(&T::tessaform_kept), Kept T::*> {};

template <class Value>
inline constexpr bool kIsValue =
    std::is_same_v<Value, std::string> || std::is_same_v<Value, bool> ||
    std::is_same_v<Value, std::int64_t> || std::is_same_v<Value, Decimal>;

// A struct's valueType is kString: no value of it is read.
template <class Value>
constexpr ValueType ValueTypeOf() {
  if constexpr (std::is_same_v<Value, bool>) {
    return ValueType::kBool;
  } else if constexpr (std::is_same_v<Value, std::int64_t>) {
    return ValueType::kInt64;
  } else if constexpr (std::is_same_v<Value, Decimal>) {
    return ValueType::kDouble;
  } else {
    return ValueType::kString;
  }
}

// A field holds its value alone, in a std::optional or in a std::vector.
template <class Field>
struct Holding {
  using Value = Field;
  static constexpr bool kOptional = false;
  static constexpr bool kRepeated = false;
};
template <class Held>
struct Holding<std::optional<Held>> {
  using Value = Held;
  static constexpr bool kOptional = true;
  static constexpr bool kRepeated = false;
};
template <class Held>
struct Holding<std::vector<Held>> {
  using Value = Held;
  static constexpr bool kOptional = false;
  static constexpr bool kRepeated = true;
};

template <class MemberPointer>
struct MemberOf;
template <class Owner, class Type>
struct MemberOf<Type Owner::*> {
  using Struct = Owner;
  using Field = Type;
};

// What a row reaches the field `Member` through: the reader and the writer
// hand over the struct that holds it.
template <auto Member>
struct FieldOf {
  using Struct = typename MemberOf<decltype(Member)>::Struct;
  using Field = typename MemberOf<decltype(Member)>::Field;
  using Value = typename Holding<Field>::Value;
  static constexpr bool kOptional = Holding<Field>::kOptional;
  static constexpr bool kRepeated = Holding<Field>::kRepeated;
  static constexpr bool kStruct = IsBoundStruct<Value>::value;
  // std::vector<bool> holds no bool that a slot could point to.
  static constexpr bool kBools = std::is_same_v<Field, std::vector<bool>>;
  static_assert(IsBoundStruct<Struct>::value, "a row names a member of a generated struct");
  static_assert(kStruct || kIsValue<Value>,
                "a field holds a std::string, bool, std::int64_t, tessaform::Decimal or generated "
                "struct: alone, in a std::optional or in a std::vector");

  static Field& Of(void* object) { return static_cast<Struct*>(object)->*Member; }
  static const Field& Of(const void* object) { return static_cast<const Struct*>(object)->*Member; }

  static void* Slot(void* object) {
    if constexpr (kRepeated) {
      return &Of(object).emplace_back();
    } else if constexpr (kOptional) {
      return &Of(object).emplace();
    } else {
      return &Of(object);
    }
  }
  static void AppendBool(void* object, bool value) { Of(object).push_back(value); }
  static void DropLast(void* object) { Of(object).pop_back(); }
  static void MakeRoom(void* object, std::size_t count) {
    Field& values = Of(object);
    if (values.size() == values.capacity()) values.reserve(count);
  }
  static std::size_t Count(const void* object) {
    if constexpr (kRepeated) {
      return Of(object).size();
    } else if constexpr (kOptional) {
      return Of(object) ? 1 : 0;
    } else {
      return 1;
    }
  }
  static std::size_t CountUnlessEmpty(const void* object) { return Of(object).empty() ? 0 : 1; }
  static const void* At(const void* object, std::size_t index) {
    if constexpr (kBools) {
      return BoolAt(Of(object), index);
    } else if constexpr (kRepeated) {
      return &Of(object)[index];
    } else if constexpr (kOptional) {
      return &*Of(object);
    } else {
      return &Of(object);
    }
  }
};

template <auto Member>
constexpr FieldTable RowOf(FieldTable::Kind kind, const char* uri, const char* localName,
                           const char* written, const TypeTable* type) {
  using F = FieldOf<Member>;
  FieldTable row{};
  row.kind = kind;
  row.uri = uri;
  row.localName = localName;
  row.written = written;
  row.required = !F::kOptional && !F::kRepeated;
  row.repeated = F::kRepeated;
  row.valueType = ValueTypeOf<typename F::Value>();
  row.type = type;
  if constexpr (F::kBools) {
    row.appendBool = &F::AppendBool;
  } else {
    row.slot = &F::Slot;
  }
  if constexpr (F::kRepeated && F::kStruct) row.dropLast = &F::DropLast;
  if constexpr (F::kRepeated) row.makeRoom = &F::MakeRoom;
  row.count = &F::Count;
  row.at = &F::At;
  return row;
}

// The TypeTable of the generated struct `Struct`: the row of a field that
// holds that struct takes its address, and so cannot take another's.
template <class Struct>
struct TypeTableOf : TypeTable {
  template <std::size_t N>
  constexpr explicit TypeTableOf(const FieldTable (&fields)[N]) : TypeTable{fields, N, &KeptOf} {}
  constexpr TypeTableOf() : TypeTable{nullptr, 0, &KeptOf} {}

  static_assert(IsBoundStruct<Struct>::value, "TypeTableOf: a table of a generated struct");
  static Kept& KeptOf(void* object) { return static_cast<Struct*>(object)->tessaform_kept; }
};

template <auto Member>
constexpr FieldTable Attribute(const char* uri, const char* localName, const char* written) {
  static_assert(!FieldOf<Member>::kStruct && !FieldOf<Member>::kRepeated,
                "Attribute: an attribute holds one value, alone or in a std::optional");
  return RowOf<Member>(FieldTable::kAttribute, uri, localName, written, nullptr);
}

// A child element that holds a value.
template <auto Member>
constexpr FieldTable Element(const char* uri, const char* localName, const char* written) {
  static_assert(!FieldOf<Member>::kStruct,
                "Element: a child element of a struct takes that struct's table, &k<Struct>Type");
  return RowOf<Member>(FieldTable::kElement, uri, localName, written, nullptr);
}

// A child element of a struct, with that struct's table.
template <auto Member, class Struct>
constexpr FieldTable Element(const char* uri, const char* localName, const char* written,
                             const TypeTableOf<Struct>* type) {
  static_assert(FieldOf<Member>::kStruct, "Element: a child element of a value takes no table");
  static_assert(
      !FieldOf<Member>::kStruct || std::is_same_v<typename FieldOf<Member>::Value, Struct>,
      "Element: the table is of another struct than the field holds");
  return RowOf<Member>(FieldTable::kElement, uri, localName, written, type);
}

template <auto Member>
constexpr FieldTable Text() {
  static_assert(!FieldOf<Member>::kStruct && !FieldOf<Member>::kRepeated,
                "Text: an element's text is one value, alone or in a std::optional");
  return RowOf<Member>(FieldTable::kText, "", "", "", nullptr);
}

template <auto Member>
constexpr FieldTable Markup() {
  static_assert(std::is_same_v<typename FieldOf<Member>::Field, std::string>,
                "Markup: an element's markup is a std::string");
  FieldTable row = RowOf<Member>(FieldTable::kMarkup, "", "", "", nullptr);
  // Empty markup is no markup: the field then stays the empty string.
  row.required = false;
  row.count = &FieldOf<Member>::CountUnlessEmpty;
  return row;
}

// Whether the writer puts a default namespace in scope: a named column of
// a RootTable.
enum DefaultNamespace : bool { kWritesNoDefaultNamespace, kWritesDefaultNamespace };

// A document element that declares no namespace in a document that the
// program made, and so writes no default namespace.
template <class Struct>
constexpr RootTable Root(const char* uri, const char* localName, const char* written,
                         const TypeTableOf<Struct>* type) {
  RootTable root{};
  root.uri = uri;
  root.localName = localName;
  root.written = written;
  root.type = type;
  root.writesDefaultNamespace = false;
  root.declarations = nullptr;
  root.declarationCount = 0;
  return root;
}

// `declarations` holds prefix and URI in pairs.
template <class Struct, std::size_t N>
constexpr RootTable Root(const char* uri, const char* localName, const char* written,
                         const TypeTableOf<Struct>* type, DefaultNamespace defaultNamespace,
                         const char* const (&declarations)[N]) {
  static_assert(N % 2 == 0, "Root: declarations come in pairs of a prefix and a URI");
  RootTable root = Root(uri, localName, written, type);
  root.writesDefaultNamespace = defaultNamespace == kWritesDefaultNamespace;
  root.declarations = declarations;
  root.declarationCount = N / 2;
  return root;
}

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

// The document, from the document element `root` of the binding's table:
// UTF-8 with an XML declaration, each element on a line of its own,
// indented by two spaces, unless the document was read with its layout.
// Its children come in the order in which they were read, then the ones
// the program added; unknown content and namespace declarations where they
// were read. A value that XML cannot hold (bytes that are not UTF-8, a
// control character, U+FFFE, a number that is not finite, markup that is
// not well-formed) is a WriteError that names its element's path, or its
// attribute's, and nothing is written.
std::string WriteDocument(const RootTable& root, const void* document);

// Whether the children of two structs of `type` come in the same order and
// what the binding has no field for is the same: the part of operator==
// beside the fields.
bool SameKept(const TypeTable& type, const void* a, const void* b);

// Replaces the file at `path`, or the file a symlink there names, with
// `content`, keeping its mode and owner; or throws WriteError naming `path`
// and what stood in the way, and leaves the previous file as it was: the
// content goes to a temporary file in the same directory first.
void WriteFile(const std::string& path, const std::string& content);

}  // namespace detail
}  // namespace tessaform
