/*
 * Turns a Binding into the text of a C++ header and source file that read, write and compare
 * documents through the tessaform runtime. Fixed templates hold the shape of both files, with
 * $key$ marking the places to fill; a BindingPrinter fills them from the binding, either with a
 * string or with a callback that emits nested pieces into the same printer. Header and source are
 * made by separate printers but must agree: what the header declares for the root table, the
 * record types and the comparisons is defined by the source, from the same lists in the Binding.
 * Only names and text are returned here, and no file is opened.
 */
#include "binding/binding_writer.h"

#include <cstdio>

#include "emit/banner.h"
#include "emit/code_printer.h"
#include "tessaform_binding.h"

namespace {

// The runtime number is that of the tessaform_binding.h this generator was built with, and the
// generated #if compares it with the one the user's compiler finds. The forward declarations come
// before the structs because a vector member may name a type that is defined further down. The
// Records template answers false for a type without a specialization, which turns a wrong ReadEach
// into the static_assert's message.
const char kHeader[] = R"tpl($banner$
// The typed binding of $sample$.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tessaform_binding.h"

#if !defined(TESSAFORM_BINDING_RUNTIME) || TESSAFORM_BINDING_RUNTIME != $runtime$
#error "this binding was generated for runtime $runtime$ of tessaform_binding.h, not the one found: regenerate it with the tessaform that installed that tessaform_binding.h"
#endif

namespace $ns$ {

$forward$

$structs$
$equality$
// Read and ReadString throw tessaform::ReadError when the document does not
// read as $Root$; nothing half-filled is returned.
$Root$ Read(const std::string& path, const ::tessaform::ReadOptions& options = {});
$Root$ ReadString(std::string_view xml, const ::tessaform::ReadOptions& options = {});

namespace tessaform_internal {
extern const ::tessaform::detail::RootTable kRoot;
// The table of each type that a list holds; no other type has a stream.
template <class Record>
struct Records {
  static constexpr bool kStreamed = false;
};
$record_specializations$}  // namespace tessaform_internal

// ReadEach<Record> reads as Read does, but hands each Record to `onRecord`
// as soon as it closes, in whichever list it stands, and keeps none of
// them: the document returned holds all the rest. `onRecord` takes
// (const Record&) or (const Record&, const $Root$& soFar), the document read
// so far, whose enclosing records are the last of their lists; when it
// returns false, the read ends there and returns the document so far.
// Records handed over before a ReadError stand. Records: $records$.
template <class Record, class OnRecord>
$QRoot$ ReadEach(const std::string& path, OnRecord&& onRecord,
    const ::tessaform::ReadOptions& options = {}) {
  static_assert(tessaform_internal::Records<Record>::kStreamed,
      "ReadEach<Record>: no list of this binding holds Record, so it has no stream");
  return ::tessaform::detail::ReadRecords<Record, $QRoot$>(
      tessaform_internal::Records<Record>::Table(), onRecord,
      [&](void* document, const ::tessaform::detail::RecordStream& stream) {
        ::tessaform::detail::ReadFile(path, tessaform_internal::kRoot, document, options, &stream);
      });
}

template <class Record, class OnRecord>
$QRoot$ ReadEachString(std::string_view xml, OnRecord&& onRecord,
    const ::tessaform::ReadOptions& options = {}) {
  static_assert(tessaform_internal::Records<Record>::kStreamed,
      "ReadEachString<Record>: no list of this binding holds Record, so it has no stream");
  return ::tessaform::detail::ReadRecords<Record, $QRoot$>(
      tessaform_internal::Records<Record>::Table(), onRecord,
      [&](void* document, const ::tessaform::detail::RecordStream& stream) {
        ::tessaform::detail::ReadText(xml, tessaform_internal::kRoot, document, options, &stream);
      });
}

// Write throws tessaform::WriteError, and then leaves the file as it was.
void Write(const $Root$& document, const std::string& path);
std::string WriteString(const $Root$& document);

}  // namespace $ns$
)tpl";

const char kStruct[] = R"tpl(struct $T$ {
  $fields$
  ::tessaform::Kept $kept${};
};

)tpl";

// Table() is only declared here; its definition comes from the record_tables part of the source.
// Both run over recordTypes, and a type given to one and not the other would fail to link or to
// compile.
const char kRecordSpecialization[] = R"tpl(template <>
struct Records<$Q$> {
  static constexpr bool kStreamed = true;
  static const ::tessaform::detail::TypeTable& Table();
};
)tpl";

// The order matters: tables are declared before they are defined, since rows point at other
// tables, and the root's declarations stand before kRoot, which names them. Read fills a local
// document, so an exception leaves the caller with nothing. Write has WriteString finish the whole
// text before WriteFile is called, so an exception while the text is built comes before the file
// is touched.
const char kSource[] = R"tpl($banner$
#include "$file$.h"

namespace $ns$ {
namespace tessaform_internal {

namespace tf = ::tessaform::detail;

$type_declarations$

$tables$
$root_declarations$const tf::RootTable kRoot = tf::Root("$root_uri$", "$root_local$", "$root_written$", &k$Root$Type$root_namespaces$);
$record_tables$
}  // namespace tessaform_internal

$equality$
$Root$ Read(const std::string& path, const ::tessaform::ReadOptions& options) {
  $Root$ document{};
  ::tessaform::detail::ReadFile(path, tessaform_internal::kRoot, &document, options, nullptr);
  return document;
}

$Root$ ReadString(std::string_view xml, const ::tessaform::ReadOptions& options) {
  $Root$ document{};
  ::tessaform::detail::ReadText(xml, tessaform_internal::kRoot, &document, options, nullptr);
  return document;
}

void Write(const $Root$& document, const std::string& path) {
  ::tessaform::detail::WriteFile(path, WriteString(document));
}

std::string WriteString(const $Root$& document) {
  return ::tessaform::detail::WriteDocument(tessaform_internal::kRoot, &document);
}

}  // namespace $ns$
)tpl";

const char kTable[] = R"tpl(const tf::FieldTable k$T$Fields[] = {
  $rows$
};
const tf::TypeTableOf<$Q$> k$T$Type{k$T$Fields};
)tpl";

// Names and URIs go into string literals as they are, but for what a
// literal cannot hold, and a '?' after another, which could begin a trigraph.
std::string Literal(const std::string& text) {
  std::string literal;
  char previous = 0;
  // Taken as unsigned, the bytes of UTF-8 text at 0x80 and above fail the control character test
  // and pass through unchanged; as a signed char they would be negative and count as below 0x20.
  for (unsigned char c : text) {
    if (c == '?' && previous == '?') {
      literal += "\\?";
    } else if (c == '\\' || c == '"') {
      literal += '\\';
      literal += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      // Room for the backslash, three digits and the terminating null. Three digits are always
      // written because an octal escape ends after three: a tab followed by the digit 1 becomes
      // \0111, which still reads as two characters.
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", c);
      literal += octal;
    } else {
      literal += static_cast<char>(c);
    }
    previous = static_cast<char>(c);
  }
  return literal;
}

// A value's C++ type, from which the runtime's rows take its column of
// the field table. -Wswitch names a type left out here.
const char* CppTypeOf(ValueType type) {
  switch (type) {
    case ValueType::kBool:
      return "bool";
    case ValueType::kInt64:
      return "std::int64_t";
    case ValueType::kDouble:
      return "::tessaform::Decimal";
    // Leaves the switch instead of returning, so that the function ends in a return without a
    // default label, which would silence the warning for a missing type.
    case ValueType::kString:
      break;
  }
  return "std::string";
}

// A row of a field table, by BoundField::Kind: kAttribute, kElement, kText, kMarkup.
constexpr const char* kRows[] = {
    "tf::Attribute<&$Q$::$member$>(\"$uri$\", \"$local$\", \"$written$\"),\n",
    "tf::Element<&$Q$::$member$>(\"$uri$\", \"$local$\", \"$written$\"$type$),\n",
    "tf::Text<&$Q$::$member$>(),\n",
    "tf::Markup<&$Q$::$member$>(),\n",
};

// Makes the text of one file. Callbacks given to Emit write through the same p_, so their text
// lands where the outer template names their key. Header and Source each end by taking the text,
// and the callers below use a new printer for each.
class BindingPrinter {
 public:
  // The four values set here can be used by every template without being passed again. The binding
  // must have at least one type, and root must be a valid index into types.
  explicit BindingPrinter(const Binding& binding)
      : binding_(binding),
        p_({{"ns", binding.cppNamespace},
            {"Root", binding.types[binding.root].name},
            {"file", binding.fileStem},
            {"sample", binding.sampleName}}) {}

  // The order of the entries is free, since kHeader decides where each one lands.
  std::string Header() {
    p_.Emit({{"banner", [&] { EmitBanner(p_); }},
             {"forward",
              [&] {
                for (const BoundType& type : binding_.types)
                  p_.Emit({{"T", type.name}}, "struct $T$;\n");
              }},
             {"structs",
              [&] {
                for (const BoundType& type : binding_.types) EmitStruct(type);
              }},
             {"runtime", std::to_string(TESSAFORM_BINDING_RUNTIME)},
             {"equality", [&] { EmitEquality(false); }},
             {"QRoot", Qualified(binding_.root)},
             {"records", RecordNames()},
             {"record_specializations",
              [&] {
                for (std::size_t t : binding_.recordTypes)
                  p_.Emit({{"Q", Qualified(t)}}, kRecordSpecialization);
              }}},
            kHeader);
    return p_.TakeText();
  }

  // The root's names pass through Literal because they land inside string literals. Type names are
  // already C++ identifiers and go in as they are.
  std::string Source() {
    const BoundType& root = binding_.types[binding_.root];
    p_.Emit({{"banner", [&] { EmitBanner(p_); }},
             {"type_declarations",
              [&] {
                // Declares all tables before the first is defined, so that a row may point at a
                // table that comes later or at its own, as when a type holds a list of itself. The
                // extern also gives the const objects external linkage.
                for (std::size_t t = 0; t < binding_.types.size(); ++t)
                  p_.Emit({{"Q", Qualified(t)}, {"T", binding_.types[t].name}},
                          "extern const tf::TypeTableOf<$Q$> k$T$Type;\n");
              }},
             {"tables",
              [&] {
                for (std::size_t t = 0; t < binding_.types.size(); ++t) EmitTable(t);
              }},
             {"root_uri", Literal(root.element.uri)},
             {"root_local", Literal(root.element.local)},
             {"root_written", Literal(root.written)},
             {"root_declarations", [&] { EmitRootDeclarations(); }},
             {"root_namespaces", RootNamespaces()},
             {"record_tables",
              [&] {
                for (std::size_t t : binding_.recordTypes)
                  p_.Emit({{"Q", Qualified(t)}, {"T", binding_.types[t].name}},
                          "const tf::TypeTable& Records<$Q$>::Table() { return k$T$Type; }\n");
              }},
             {"equality", [&] { EmitEquality(true); }}},
            kSource);
    return p_.TakeText();
  }

 private:
  // Elements without a prefix take a namespace only from a default that
  // the document element declares.
  bool WritesDefaultNamespace() const {
    for (const NamespaceDeclaration& declaration : binding_.rootDeclarations) {
      // An empty prefix with an empty URI is xmlns="", which puts elements in no namespace and so
      // does not count as a default.
      if (declaration.prefix.empty() && !declaration.uri.empty()) return true;
    }
    return false;
  }

  // Types are named in full wherever a member could hide them.
  std::string Qualified(std::size_t type) const {
    // With the namespace a::b, the type Order becomes ::a::b::Order; the leading colons start the
    // lookup in the global namespace.
    return "::" + binding_.cppNamespace + "::" + binding_.types[type].name;
  }

  std::string FieldType(const BoundField& field) const {
    // A type of 0 or more is an index into the binding's types and wins over valueType, which then
    // has no effect.
    const std::string value = field.type >= 0 ? Qualified(static_cast<std::size_t>(field.type))
                                              : CppTypeOf(field.valueType);
    // Tested before optional, so a field that is both becomes a plain vector, where an empty list
    // stands for absence. A repeated kInt64 gives std::vector<std::int64_t>.
    if (field.repeated) return "std::vector<" + value + ">";
    if (field.optional) return "std::optional<" + value + ">";
    return value;
  }

  // Values start out as zero, so that a struct made by hand compares.
  static bool IsScalar(const BoundField& field) {
    // Strings, vectors, optionals and nested structs are left out because their own default
    // construction gives them a definite state. A single kInt64 is written as std::int64_t
    // count{}; and without the braces a struct declared without an initializer would hold an
    // indeterminate number.
    return field.type < 0 && !field.repeated && !field.optional &&
           field.valueType != ValueType::kString;
  }

  void EmitStruct(const BoundType& type) {
    p_.Emit({{"T", type.name},
             {"fields",
              [&] {
                for (const BoundField& field : type.fields)
                  p_.Emit({{"type", FieldType(field)},
                           {"member", field.member},
                           {"init", IsScalar(field) ? "{}" : ""}},
                          "$type$ $member$$init$;\n");
              }},
             {"kept", kKeptMember}},
            kStruct);
  }

  // Called with false for the header and true for the source; the two signatures must stay the
  // same. With all operators declared in the header, a definition can compare members of any other
  // bound type, whatever the order of types.
  void EmitEquality(bool definitions) {
    for (const BoundType& type : binding_.types) {
      if (!definitions) {
        p_.Emit({{"T", type.name}},
                "bool operator==(const $T$& a, const $T$& b);\n"
                "bool operator!=(const $T$& a, const $T$& b);\n");
        continue;
      }
      // Each field adds a comparison that ends in &&, and SameKept closes the chain, so a type
      // without fields still gives a valid expression. For the fields id and item the result is
      // a.id == b.id && a.item == b.item && SameKept(...), and SameKept runs only when all fields
      // are equal.
      std::string compared;
      for (const BoundField& field : type.fields)
        compared += "a." + field.member + " == b." + field.member + " &&\n         ";
      compared += "::tessaform::detail::SameKept(tessaform_internal::k" + type.name +
                   "Type, &a, &b)";
      p_.Emit({{"T", type.name}, {"compared", compared}},
              "bool operator==(const $T$& a, const $T$& b) {\n"
              "  return $compared$;\n"
              "}\n"
              "bool operator!=(const $T$& a, const $T$& b) { return !(a == b); }\n");
    }
    p_.Emit("\n");
  }

  void EmitTable(std::size_t t) {
    const BoundType& type = binding_.types[t];
    // C++ has no empty arrays, so a type without fields gets a table without a field array. Its
    // name stays the same, and rows that point at it need no special case.
    if (type.fields.empty()) {
      p_.Emit({{"Q", Qualified(t)}, {"T", type.name}}, "const tf::TypeTableOf<$Q$> k$T$Type{};\n");
      return;
    }
    p_.Emit({{"Q", Qualified(t)},
             {"T", type.name},
             {"rows",
              [&] {
                for (const BoundField& field : type.fields) EmitRow(Qualified(t), field);
              }}},
            kTable);
  }

  void EmitRow(const std::string& qualified, const BoundField& field) {
    // A struct's row gets its child's table as a last argument, such as ", &kItemType"; other rows
    // end after the written name. The test comes before the cast, which would turn -1 into a huge
    // index.
    const std::string table =
        field.type >= 0
            ? ", &k" + binding_.types[static_cast<std::size_t>(field.type)].name + "Type"
            : "";
    // The kind's numeric value picks the row, so kRows must follow the order of the enumerators,
    // and a new kind needs a row of its own. All values are passed for each kind, though text and
    // markup rows use just the struct and the member.
    p_.Emit({{"Q", qualified},
             {"member", field.member},
             {"uri", Literal(field.name.uri)},
             {"local", Literal(field.name.local)},
             {"written", Literal(field.written)},
             {"type", table}},
            kRows[static_cast<std::size_t>(field.kind)]);
  }

  // The root's arguments after its table: none, or whether it writes a
  // default namespace and what it declares.
  std::string RootNamespaces() const {
    // Must test the same condition as EmitRootDeclarations: the array kRootDeclarations is emitted
    // only when there are declarations, and naming it otherwise would not compile.
    if (binding_.rootDeclarations.empty()) return "";
    return std::string(",\n                                     ") +
           (WritesDefaultNamespace() ? "tf::kWritesDefaultNamespace"
                                     : "tf::kWritesNoDefaultNamespace") +
           ", kRootDeclarations";
  }

  // What a document that the program made declares: the first sample's.
  void EmitRootDeclarations() {
    if (binding_.rootDeclarations.empty()) return;
    p_.Emit("const char* const kRootDeclarations[] = {\n");
    // Writes a flat list of pairs, prefix first and then URI, so two strings stand for each
    // declaration. A default namespace urn:x gives "", "urn:x".
    for (const NamespaceDeclaration& declaration : binding_.rootDeclarations)
      p_.Emit({{"prefix", Literal(declaration.prefix)}, {"uri", Literal(declaration.uri)}},
              "    \"$prefix$\", \"$uri$\",\n");
    p_.Emit("};\n");
  }

  std::string RecordNames() const {
    std::string names;
    for (std::size_t t : binding_.recordTypes)
      names += (names.empty() ? "" : ", ") + binding_.types[t].name;
    // The names end up in a comment of the generated header, where "none" tells the user that
    // ReadEach has no type to accept.
    return names.empty() ? "none" : names;
  }

  // Held by reference, not copied, so the binding must outlive the printer.
  const Binding& binding_;
  CodePrinter p_;
};

}  // namespace

GeneratedFile BindingHeaderFile(const Binding& binding) {
  return {binding.fileStem + ".h", BindingPrinter(binding).Header()};
}

// The source includes its header by the same fileStem, so the two file names must change together.
GeneratedFile BindingSourceFile(const Binding& binding) {
  return {binding.fileStem + ".cpp", BindingPrinter(binding).Source()};
}
