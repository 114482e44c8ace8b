#pragma once

// What a struct read from a document keeps beside its typed fields, so that
// the writer gives the document back: the order of its children where it
// departs from the order of the fields, what the binding has no field for,
// the namespaces as the document wrote them and, on request, the layout.
// The reader fills it, the writer and operator== read it; nothing is kept
// where the document matches what the binding would write anyway.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tessaform_binding.h"

namespace tessaform {
namespace detail {

struct Declaration {
  std::string prefix;  // "" for the default namespace
  std::string uri;

  friend bool operator==(const Declaration& a, const Declaration& b) {
    return a.prefix == b.prefix && a.uri == b.uri;
  }
};

// A declaration that markup kept as written leans on from outside it,
// written into it at `offset` only where the writer has not that one in scope.
struct Injection {
  std::size_t offset;
  Declaration declaration;
};

// Markup as the document wrote it, with the declarations it needs from
// outside it.
struct CapturedMarkup {
  std::string text;
  std::vector<Injection> injections;
  // Kept layout: the markup as the document's bytes hold it, its tags as
  // written, where the reader had them; written while `injections` are in scope.
  std::string raw;

  // With every declaration it needs, so that it means the same anywhere.
  std::string SelfContained() const;
  // What a program sees of it: the markup, not where its declarations stand.
  friend bool operator==(const CapturedMarkup& a, const CapturedMarkup& b) {
    return a.SelfContained() == b.SelfContained();
  }
};

// An attribute that the binding has no field for.
struct UnknownAttribute {
  std::string qualifiedName;  // as written: "p:name" or "name"
  std::string uri;
  std::string value;

  friend bool operator==(const UnknownAttribute& a, const UnknownAttribute& b) {
    return a.uri == b.uri && a.value == b.value &&
           a.qualifiedName.substr(a.qualifiedName.find(':') + 1) ==
               b.qualifiedName.substr(b.qualifiedName.find(':') + 1);
  }
};

// How the document wrote one element's tag, where the binding would write
// it otherwise.
struct TagForm {
  bool declared = false;  // `declarations` are the element's, none written when empty
  bool hasPrefix = false;  // `prefix` is the element's, not the binding's
  // Kept layout: how an element without content was written, where the
  // binding writes a struct <a/> and a value <a></a>.
  enum EmptyForm : std::uint8_t { kAsBinding, kSelfClosing, kPair };
  EmptyForm emptyForm = kAsBinding;
  std::string prefix;
  std::vector<Declaration> declarations;
  std::vector<UnknownAttribute> unknownAttributes;
  // Attributes whose prefix is not the binding's: field index and prefix.
  std::vector<std::pair<std::uint32_t, std::string>> attributePrefixes;
  // Kept layout: the start tag as written, up to its '>' or "/>", and a
  // hash of what it says, by which the writer knows it unchanged; and
  // whether its value was one CDATA section.
  std::string rawTag;
  std::uint64_t rawHash = 0;
  bool cdata = false;
  // Of a value whose element holds elements in this document: its content
  // as written, written back while the value is the text it held.
  bool holdsMarkup = false;
  std::size_t valueHash = 0;
  CapturedMarkup innerMarkup;
  // Kept layout: the attributes in the document's order, each a field
  // index or kUnknownAttribute + its index in `unknownAttributes`.
  std::vector<std::uint32_t> attributeOrder;
  static constexpr std::uint32_t kUnknownAttribute = 0x80000000u;

};

// One child of an element in the document's order.
struct ChildEntry {
  enum Kind : std::uint8_t {
    kField,    // the next value of field `index`
    kUnknown,  // unknownElements[index]
    kText,     // texts[index]: text that no field holds, escaped as written
    kLayout,   // texts[index]: a comment or an instruction, kept with the layout
  };
  Kind kind;
  std::uint32_t index;
};

// The tag of a child element that is a value, which has no struct to keep it.
struct ValueTag {
  std::uint32_t field;
  std::uint32_t occurrence;  // in the field's vector; 0 for a single value
  TagForm form;
};

struct KeptContent {
  TagForm tag;
  // The children in the document's order, where it departs from the
  // fields' order or holds what no field does; empty otherwise.
  std::vector<ChildEntry> order;
  bool ordered = false;
  std::vector<CapturedMarkup> unknownElements;
  std::vector<std::string> texts;
  std::vector<ValueTag> valueTags;  // by field, then occurrence
  // Of a markup field as read: a hash of it, so that the writer need not
  // parse it again while it stays as read, and the declarations that the
  // markup holds only so that it means the same anywhere, at their offsets
  // in the markup as written: left out where they are in scope.
  bool markupRead = false;
  std::size_t markupHash = 0;
  std::vector<Injection> markupInjections;
  std::string rawMarkup;  // kept layout: as CapturedMarkup::raw
  // Of the document element, with the layout: what stands before it (its
  // XML declaration, comments and instructions) and after it.
  bool documentLayout = false;
  std::string prolog;
  std::string epilog;
  bool layout = false;  // the children's white space is in `order` too
  // Kept layout: the struct's own text stands in `order` as kText entries
  // (as written, CDATA sections included), and this hash tells it unchanged.
  bool textInPlace = false;
  std::size_t textHash = 0;
};

// The one way into a Kept: for the reader, the writer and operator==.
struct KeptAccess {
  static const KeptContent* Of(const Kept& kept) { return kept.content_.get(); }
  static KeptContent& Make(Kept& kept);
};

// A hash of a start tag by what it says, its name, declarations and
// attributes in their order, each a piece, by which the writer knows a tag
// unchanged since it was read.
class TagHash {
 public:
  void Add(std::string_view piece) {
    for (const char c : piece) Mix(static_cast<unsigned char>(c));
    Mix(0x100);  // ends the piece, so that "ab" "c" is not "a" "bc"
  }
  std::uint64_t value() const { return value_; }

 private:
  void Mix(unsigned value) { value_ = (value_ ^ value) * 0x100000001b3ull; }
  std::uint64_t value_ = 0xcbf29ce484222325ull;
};

// The hash by which a markup field is known unchanged since it was read.
std::size_t MarkupHash(std::string_view markup);

// Appends ` xmlns:prefix="uri"`, or ` xmlns="uri"` for the default.
void AppendDeclaration(std::string& out, const Declaration& declaration);

}  // namespace detail
}  // namespace tessaform
