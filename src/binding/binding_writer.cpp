#include "binding/binding_writer.h"

#include <cstdio>

#include "emit/banner.h"
#include "emit/code_printer.h"
#include "tessaform_binding.h"

namespace {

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
};

)tpl";

const char kRecordSpecialization[] = R"tpl(template <>
struct Records<$Q$> {
  static constexpr bool kStreamed = true;
  static const ::tessaform::detail::TypeTable& Table();
};
)tpl";

const char kSource[] = R"tpl($banner$
#include "$file$.h"

namespace $ns$ {
namespace tessaform_internal {

namespace tf = ::tessaform::detail;

$type_declarations$

$tables$
const tf::RootTable kRoot = {"$root_uri$", "$root_local$", &k$Root$Type, $writes_default$};
$record_tables$

template <class Value>
void WriteValue(tf::XmlWriter& w, const char* name, const char* uri, const Value& value) {
  w.Open(name, uri);
  w.Text(value);
  w.Close(name);
}

$write_declarations$

$write_functions$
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

// From the writer's own text: through WriteString the document would be copied once more.
void Write(const $Root$& document, const std::string& path) {
  ::tessaform::detail::XmlWriter w;
  tessaform_internal::WriteElement(w, document);
  ::tessaform::detail::WriteFile(path, w.Document());
}

std::string WriteString(const $Root$& document) {
  ::tessaform::detail::XmlWriter w;
  tessaform_internal::WriteElement(w, document);
  return w.Document();
}

}  // namespace $ns$
)tpl";

const char kTable[] = R"tpl(const tf::FieldTable k$T$Fields[] = {
  $rows$
};
const tf::TypeTable k$T$Type = {k$T$Fields, $count$};
)tpl";

const char kRow[] =
    R"tpl({tf::FieldTable::$kind$, "$uri$", "$local$", $required$, $repeated$, tf::ValueType::$value$, $type$,
 $slot$,
 $append$,
 $drop$,
 $makeRoom$},
)tpl";

const char kWriteFunction[] = R"tpl(void WriteElement(tf::XmlWriter& w, const $Q$&$v$) {
  w.Open("$written$", "$uri$");
  $declarations$
  $fields$
  w.Close("$written$");
}

)tpl";

// Names and URIs go into string literals as they are, but for what a
// literal cannot hold, and a '?' after another, which could begin a trigraph.
std::string Literal(const std::string& text) {
  std::string literal;
  char previous = 0;
  for (unsigned char c : text) {
    if (c == '?' && previous == '?') {
      literal += "\\?";
    } else if (c == '\\' || c == '"') {
      literal += '\\';
      literal += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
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

// A value type as the generated code names it: its C++ type, and its
// enumerator in a field table. -Wswitch names a type left out here.
struct ValueSpelling {
  const char* cpp;
  const char* table;
};

ValueSpelling SpellingOf(ValueType type) {
  switch (type) {
    case ValueType::kBool:
      return {"bool", "kBool"};
    case ValueType::kInt64:
      return {"std::int64_t", "kInt64"};
    case ValueType::kDouble:
      return {"::tessaform::Decimal", "kDouble"};
    case ValueType::kString:
      break;
  }
  return {"std::string", "kString"};
}

// By BoundField::Kind: kAttribute, kElement, kText, kMarkup.
constexpr const char* kTableKinds[] = {"kAttribute", "kElement", "kText", "kMarkup"};

class BindingPrinter {
 public:
  explicit BindingPrinter(const Binding& binding)
      : binding_(binding),
        p_({{"ns", binding.cppNamespace},
            {"Root", binding.types[binding.root].name},
            {"file", binding.fileStem},
            {"sample", binding.sampleName}}) {}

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

  std::string Source() {
    const BoundType& root = binding_.types[binding_.root];
    p_.Emit({{"banner", [&] { EmitBanner(p_); }},
             {"type_declarations",
              [&] {
                for (const BoundType& type : binding_.types)
                  p_.Emit({{"T", type.name}}, "extern const tf::TypeTable k$T$Type;\n");
              }},
             {"tables",
              [&] {
                for (std::size_t t = 0; t < binding_.types.size(); ++t) EmitTable(t);
              }},
             {"root_uri", Literal(root.element.uri)},
             {"root_local", Literal(root.element.local)},
             {"writes_default", WritesDefaultNamespace() ? "true" : "false"},
             {"write_declarations",
              [&] {
                for (std::size_t t = 0; t < binding_.types.size(); ++t)
                  p_.Emit({{"Q", Qualified(t)}},
                          "void WriteElement(tf::XmlWriter& w, const $Q$& v);\n");
              }},
             {"write_functions",
              [&] {
                for (std::size_t t = 0; t < binding_.types.size(); ++t) EmitWriteFunction(t);
              }},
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
      if (declaration.prefix.empty() && !declaration.uri.empty()) return true;
    }
    return false;
  }

  // Types are named in full wherever a member could hide them.
  std::string Qualified(std::size_t type) const {
    return "::" + binding_.cppNamespace + "::" + binding_.types[type].name;
  }

  std::string FieldType(const BoundField& field) const {
    const std::string value = field.type >= 0 ? Qualified(static_cast<std::size_t>(field.type))
                                              : SpellingOf(field.valueType).cpp;
    if (field.repeated) return "std::vector<" + value + ">";
    if (field.optional) return "std::optional<" + value + ">";
    return value;
  }

  // Values start out as zero, so that a struct made by hand compares.
  static bool IsScalar(const BoundField& field) {
    return field.type < 0 && !field.repeated && !field.optional &&
           field.valueType != ValueType::kString;
  }

  // Empty markup is no markup: the field then stays the empty string.
  static bool IsRequired(const BoundField& field) {
    return !field.repeated && !field.optional && field.kind != BoundField::Kind::kMarkup;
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
              }}},
            kStruct);
  }

  void EmitEquality(bool definitions) {
    for (const BoundType& type : binding_.types) {
      if (!definitions) {
        p_.Emit({{"T", type.name}},
                "bool operator==(const $T$& a, const $T$& b);\n"
                "bool operator!=(const $T$& a, const $T$& b);\n");
        continue;
      }
      std::string compared;
      for (const BoundField& field : type.fields) {
        if (!compared.empty()) compared += " &&\n         ";
        compared += "a." + field.member + " == b." + field.member;
      }
      p_.Emit({{"T", type.name},
               {"a", compared.empty() ? "" : " a"},
               {"b", compared.empty() ? "" : " b"},
               {"compared", compared.empty() ? "true" : compared}},
              "bool operator==(const $T$&$a$, const $T$&$b$) {\n"
              "  return $compared$;\n"
              "}\n"
              "bool operator!=(const $T$& a, const $T$& b) { return !(a == b); }\n");
    }
    p_.Emit("\n");
  }

  void EmitTable(std::size_t t) {
    const BoundType& type = binding_.types[t];
    if (type.fields.empty()) {
      p_.Emit({{"T", type.name}}, "const tf::TypeTable k$T$Type = {nullptr, 0};\n");
      return;
    }
    const std::string qualified = Qualified(t);
    p_.Emit({{"T", type.name},
             {"count", std::to_string(type.fields.size())},
             {"rows",
              [&] {
                for (const BoundField& field : type.fields) EmitRow(qualified, field);
              }}},
            kTable);
  }

  void EmitRow(const std::string& qualified, const BoundField& field) {
    const bool holdsStruct = field.type >= 0;
    const std::string object = "static_cast<" + qualified + "*>(o)->" + field.member;
    // std::vector<bool> holds no bool that a slot could point to.
    const bool appends = field.repeated && !holdsStruct && field.valueType == ValueType::kBool;
    const std::string slot = appends ? "nullptr"
                                     : "[](void* o) -> void* { return &" + object +
                                           (field.repeated   ? ".emplace_back()"
                                            : field.optional ? ".emplace()"
                                                             : "") +
                                           "; }";
    const std::string append =
        appends ? "[](void* o, bool value) { " + object + ".push_back(value); }" : "nullptr";
    const std::string drop =
        field.repeated && holdsStruct ? "[](void* o) { " + object + ".pop_back(); }" : "nullptr";
    const std::string makeRoom = field.repeated
                                     ? "[](void* o, std::size_t n) { auto& v = " + object +
                                           "; if (v.size() == v.capacity()) v.reserve(n); }"
                                     : "nullptr";
    p_.Emit(
        {{"kind", kTableKinds[static_cast<std::size_t>(field.kind)]},
         {"uri", Literal(field.name.uri)},
         {"local", Literal(field.name.local)},
         {"required", IsRequired(field) ? "true" : "false"},
         {"repeated", field.repeated ? "true" : "false"},
         {"value", SpellingOf(field.valueType).table},
         {"type", holdsStruct
                      ? "&k" + binding_.types[static_cast<std::size_t>(field.type)].name + "Type"
                      : "nullptr"},
         {"slot", slot},
         {"append", append},
         {"drop", drop},
         {"makeRoom", makeRoom}},
        kRow);
  }

  void EmitWriteFunction(std::size_t t) {
    const BoundType& type = binding_.types[t];
    p_.Emit({{"Q", Qualified(t)},
             {"v", type.fields.empty() ? "" : " v"},  // unused then
             {"written", Literal(type.written)},
             {"uri", Literal(type.element.uri)},
             {"declarations",
              [&] {
                if (t == binding_.root) EmitRootDeclarations(type);
              }},
             {"fields",
              [&] {
                for (const BoundField& field : type.fields) EmitFieldWrite(field);
              }}},
            kWriteFunction);
  }

  // Open declares the default namespace of a document element without a prefix.
  void EmitRootDeclarations(const BoundType& root) {
    const bool opensDefault = root.written.find(':') == std::string::npos;
    for (const NamespaceDeclaration& declaration : binding_.rootDeclarations) {
      if (declaration.prefix.empty() && opensDefault) continue;
      p_.Emit({{"prefix", Literal(declaration.prefix)}, {"uri", Literal(declaration.uri)}},
              "w.Namespace(\"$prefix$\", \"$uri$\");\n");
    }
  }

  // Names and URIs go in through holes: a URI may hold a '$'.
  void EmitFieldWrite(const BoundField& field) {
    const char* write = nullptr;
    switch (field.kind) {
      case BoundField::Kind::kAttribute:
        write = "w.Attribute(\"$written$\", $value$);";
        break;
      case BoundField::Kind::kElement:
        write = field.type >= 0 ? "WriteElement(w, $value$);"
                                : "WriteValue(w, \"$written$\", \"$uri$\", $value$);";
        break;
      case BoundField::Kind::kText:
        write = "w.Text($value$);";
        break;
      case BoundField::Kind::kMarkup:
        write = "w.Markup($value$);";
        break;
    }
    const std::string member = "v." + field.member;
    const char* form = field.repeated   ? "for (const auto& e : $member$) "
                       : field.optional ? "if ($member$) "
                                        : "";
    p_.Emit({{"member", member},
             {"value", field.repeated   ? "e"
                       : field.optional ? "*" + member
                                        : member},
             {"written", Literal(field.written)},
             {"uri", Literal(field.name.uri)}},
            std::string(form) + write + "\n");
  }

  std::string RecordNames() const {
    std::string names;
    for (std::size_t t : binding_.recordTypes)
      names += (names.empty() ? "" : ", ") + binding_.types[t].name;
    return names.empty() ? "none" : names;
  }

  const Binding& binding_;
  CodePrinter p_;
};

}  // namespace

GeneratedFile BindingHeaderFile(const Binding& binding) {
  return {binding.fileStem + ".h", BindingPrinter(binding).Header()};
}

GeneratedFile BindingSourceFile(const Binding& binding) {
  return {binding.fileStem + ".cpp", BindingPrinter(binding).Source()};
}
