#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kept_content.h"
#include "platform/file_replace.h"
#include "platform/xml_stream.h"
#include "tessaform_binding.h"
#include "xml_text.h"

namespace tessaform {
namespace detail {
namespace {

// A name as the binding writes it, "p:name" or "name", and its namespace.
struct ElementName {
  std::string_view written;
  std::string_view uri;
};

std::string_view PrefixPart(std::string_view written) {
  const std::size_t colon = written.find(':');
  return colon == std::string_view::npos ? std::string_view() : written.substr(0, colon);
}

std::string_view LocalPart(std::string_view written) {
  return written.substr(written.find(':') + 1);  // npos + 1 is 0
}

const FieldTable* ContentField(const TypeTable& type) {
  if (type.fieldCount == 0) return nullptr;
  const FieldTable& last = type.fields[type.fieldCount - 1];
  return last.kind == FieldTable::kText || last.kind == FieldTable::kMarkup ? &last : nullptr;
}

const KeptContent* KeptOf(const TypeTable& type, const void* object) {
  return KeptAccess::Of(type.kept(const_cast<void*>(object)));
}

// The child elements of a struct in the order in which they are written:
// as read, where the order was kept; then, or otherwise, in the fields'
// order, one of each field in turn after a kept order, so that pairs that
// the program adds stay pairs.
class ChildWalk {
 public:
  ChildWalk(const TypeTable& type, const void* object, const KeptContent* kept)
      : type_(type), object_(object), kept_(kept && kept->ordered ? kept : nullptr) {
    if (!kept_) return;
    used_.assign(type.fieldCount, 0);
    counts_.assign(type.fieldCount, 0);
    for (std::size_t i = 0; i < type.fieldCount; ++i) {
      if (type.fields[i].kind == FieldTable::kElement) counts_[i] = type.fields[i].count(object);
    }
  }

  // The next child: a field's value and its index in the field, or what
  // the kept order holds besides; false after the last.
  bool Next(ChildEntry& entry, std::size_t& occurrence) {
    return kept_ ? NextKept(entry, occurrence) : NextInFieldOrder(entry, occurrence);
  }

 private:
  bool NextInFieldOrder(ChildEntry& entry, std::size_t& occurrence) {
    while (field_ < type_.fieldCount) {
      const FieldTable& field = type_.fields[field_];
      if (field.kind == FieldTable::kElement) {
        if (index_ == 0) count_ = field.count(object_);
        if (index_ < count_) {
          entry = {ChildEntry::kField, static_cast<std::uint32_t>(field_)};
          occurrence = index_++;
          return true;
        }
      }
      ++field_;
      index_ = 0;
    }
    return false;
  }

  bool NextKept(ChildEntry& entry, std::size_t& occurrence) {
    while (recorded_ < kept_->order.size()) {
      entry = kept_->order[recorded_++];
      if (entry.kind != ChildEntry::kField) return true;
      if (used_[entry.index] < counts_[entry.index]) {
        occurrence = used_[entry.index]++;
        return true;
      }
    }
    for (;;) {
      for (; field_ < type_.fieldCount; ++field_) {
        if (used_[field_] == counts_[field_]) continue;
        entry = {ChildEntry::kField, static_cast<std::uint32_t>(field_)};
        occurrence = used_[field_]++;
        ++field_;
        wroteInRound_ = true;
        return true;
      }
      if (!wroteInRound_) return false;
      wroteInRound_ = false;
      field_ = 0;
    }
  }

  const TypeTable& type_;
  const void* object_;
  const KeptContent* kept_;
  std::vector<std::size_t> used_;
  std::vector<std::size_t> counts_;
  std::size_t recorded_ = 0;
  std::size_t field_ = 0;
  std::size_t index_ = 0;
  std::size_t count_ = 0;
  bool wroteInRound_ = false;
};

// XML has no number for what is not finite, and the reader would refuse
// it: such a number gives no text.
std::string_view Formatted(char (&buffer)[32], const Decimal& value) {
  const std::string_view spelling = value.spelling();
  if (!spelling.empty()) return spelling;
  if (!std::isfinite(value.value())) return {};
  return WrittenText(buffer, value.value());
}

class DocumentWriter {
 public:
  explicit DocumentWriter(const RootTable& root) : root_(root) {}

  std::string Write(const void* document) {
    const KeptContent* kept = KeptOf(*root_.type, document);
    const bool layout = kept && kept->documentLayout;
    out_ = layout ? kept->prolog : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    Struct({root_.written, root_.uri}, *root_.type, document, false);
    if (layout) out_ += kept->epilog;
    out_ += '\n';
    return std::move(out_);
  }

 private:
  // A name in scope, and the depth of the element that declares it.
  struct Binding {
    std::size_t depth;
    std::string_view prefix;
    std::string_view uri;
  };
  struct OpenName {
    std::string_view prefix;
    std::string_view local;
  };

  void Struct(ElementName name, const TypeTable& type, const void* object, bool indented) {
    const KeptContent* kept = KeptOf(type, object);
    const TagForm* form = kept ? &kept->tag : nullptr;
    if (indented) NewLine();
    StartTag(name, form);
    Attributes(type, object, form);
    UseRawTag(form);
    const FieldTable* content = ContentField(type);
    const bool textInPlace = TextInPlace(content, object, kept);
    // Indentation inside an element with text would become part of it.
    const bool ownSpace = (kept && kept->layout) || HoldsText(content, object);
    const bool hasChildren = Children(type, object, kept, ownSpace, textInPlace);
    if (content && content->count(object) && !textInPlace) {
      EndStartTag();
      const void* value = content->at(object, 0);
      if (content->kind == FieldTable::kMarkup) {
        Markup(*static_cast<const std::string*>(value), kept);
      } else {
        AppendText(content->valueType, value, form);
      }
      lastWasText_ = true;
    }
    EndTag(form, TagForm::kSelfClosing, hasChildren && !ownSpace && !lastWasText_);
  }

  void Value(const FieldTable& field, const void* value, const TagForm* form, bool indented) {
    if (indented) NewLine();
    StartTag({field.written, field.uri}, form);
    if (form) {
      for (const UnknownAttribute& attribute : form->unknownAttributes) Unknown(attribute);
    }
    UseRawTag(form);
    const std::size_t before = out_.size();
    out_ += '>';
    inStartTag_ = false;
    if (HoldsMarkupAsRead(field, value, form)) {
      Captured(form->innerMarkup);
    } else {
      AppendText(field.valueType, value, form);
    }
    if (out_.size() == before + 1) {  // no text: the tag may close itself
      out_.resize(before);
      inStartTag_ = true;
    }
    lastWasText_ = true;
    EndTag(form, TagForm::kPair, false);
  }

  // A value whose element held elements, unchanged since.
  bool HoldsMarkupAsRead(const FieldTable& field, const void* value, const TagForm* form) const {
    if (!form || !form->holdsMarkup) return false;
    char buffer[32];
    return MarkupHash(ValueText(buffer, field.valueType, value, {})) == form->valueHash;
  }

  void StartTag(ElementName name, const TagForm* form) {
    const OpenName open{form && form->hasPrefix ? std::string_view(form->prefix)
                                                : PrefixPart(name.written),
                        LocalPart(name.written)};
    ++depth_;
    names_.push_back(open);
    tagStart_ = out_.size();
    out_ += '<';
    AppendName(open);
    tagHash_ = TagHash();
    tagHash_.Add(std::string_view(out_).substr(tagStart_ + 1));
    if (form && form->declared) {
      for (const Declaration& declaration : form->declarations)
        Declare(declaration.prefix, declaration.uri);
    } else if (depth_ == 1) {
      for (std::size_t i = 0; i + 1 < 2 * root_.declarationCount; i += 2)
        Declare(root_.declarations[i], root_.declarations[i + 1]);
    }
    Bind(open.prefix, name.uri);
    inStartTag_ = true;
    lastWasText_ = false;
  }

  // `unset` is how the binding writes the element without content.
  void EndTag(const TagForm* form, TagForm::EmptyForm unset, bool onItsLine) {
    const OpenName open = names_.back();
    while (!scope_.empty() && scope_.back().depth == depth_) scope_.pop_back();
    names_.pop_back();
    --depth_;
    const TagForm::EmptyForm empty =
        form && form->emptyForm != TagForm::kAsBinding ? form->emptyForm : unset;
    if (inStartTag_ && empty == TagForm::kSelfClosing) {
      out_ += "/>";
    } else {
      EndStartTag();
      if (onItsLine) NewLine();
      out_ += "</";
      AppendName(open);
      out_ += '>';
    }
    inStartTag_ = false;
    lastWasText_ = false;
  }

  // Attributes in the order in which they were read, with the layout;
  // otherwise those of fields in the fields' order, then the unknown ones.
  void Attributes(const TypeTable& type, const void* object, const TagForm* form) {
    const std::vector<std::uint32_t>* order = form ? &form->attributeOrder : nullptr;
    if (order && !order->empty()) {
      for (const std::uint32_t entry : *order) {
        if (entry & TagForm::kUnknownAttribute) {
          Unknown(form->unknownAttributes[entry & ~TagForm::kUnknownAttribute]);
        } else {
          FieldAttribute(type.fields[entry], object, entry, form);
        }
      }
    }
    for (std::uint32_t i = 0; i < type.fieldCount; ++i) {
      if (type.fields[i].kind != FieldTable::kAttribute) break;  // attributes come first
      if (order && std::find(order->begin(), order->end(), i) != order->end()) continue;
      FieldAttribute(type.fields[i], object, i, form);
    }
    if (form && (!order || order->empty())) {
      for (const UnknownAttribute& attribute : form->unknownAttributes) Unknown(attribute);
    }
  }

  void FieldAttribute(const FieldTable& field, const void* object, std::uint32_t index,
                      const TagForm* form) {
    if (!field.count(object)) return;
    std::string_view prefix = PrefixPart(field.written);
    if (form) {
      for (const auto& [fieldIndex, written] : form->attributePrefixes) {
        if (fieldIndex == index) prefix = written;
      }
    }
    if (!prefix.empty()) Bind(prefix, field.uri);
    out_ += ' ';
    const std::size_t start = out_.size();
    AppendName({prefix, LocalPart(field.written)});
    tagHash_.Add(std::string_view(out_).substr(start));
    out_ += "=\"";
    char buffer[32];
    const std::string_view text = ValueText(buffer, field.valueType, field.at(object, 0), field.written);
    tagHash_.Add(text);
    AppendChecked(text, true, field.written);
    out_ += '"';
  }

  void Unknown(const UnknownAttribute& attribute) {
    const std::string_view prefix = PrefixPart(attribute.qualifiedName);
    if (!prefix.empty()) Bind(prefix, attribute.uri);
    ((out_ += ' ') += attribute.qualifiedName) += "=\"";
    tagHash_.Add(attribute.qualifiedName);
    tagHash_.Add(attribute.value);
    AppendEscaped(out_, attribute.value, true);  // read from a document: XML can hold it
    out_ += '"';
  }

  // True when the struct has child elements to write.
  // The struct's own text, which holds all the white space around its
  // children. Beside text that no field holds, children are indented but
  // right after it: the white space there was dropped, and indentation
  // keeps the words apart.
  static bool HoldsText(const FieldTable* content, const void* object) {
    return content && content->kind == FieldTable::kText && content->count(object);
  }

  // Kept layout: the struct's text as read stands among its children.
  bool TextInPlace(const FieldTable* content, const void* object, const KeptContent* kept) const {
    if (!content || !kept || !kept->textInPlace || !content->count(object)) return false;
    char buffer[32];
    const std::string_view text = ValueText(buffer, content->valueType, content->at(object, 0), {});
    return MarkupHash(text) == kept->textHash;
  }

  // True when the struct has child elements to write. Its text entries are
  // its own text where `textInPlace`, and else no longer its text where it has one.
  bool Children(const TypeTable& type, const void* object, const KeptContent* kept,
                bool ownSpace, bool textInPlace) {
    ChildWalk walk(type, object, kept);
    ChildEntry entry{};
    std::size_t occurrence = 0;
    bool any = false;
    while (walk.Next(entry, occurrence)) {
      EndStartTag();
      any = true;
      const bool indented = !ownSpace && !lastWasText_;
      switch (entry.kind) {
        case ChildEntry::kField:
          Child(type.fields[entry.index], object, entry.index, occurrence, kept, indented);
          break;
        case ChildEntry::kUnknown:
          if (indented) NewLine();
          Captured(kept->unknownElements[entry.index]);
          lastWasText_ = false;
          break;
        case ChildEntry::kText:
          if (kept->textInPlace && !textInPlace) break;
          out_ += kept->texts[entry.index];
          lastWasText_ = true;
          break;
        case ChildEntry::kLayout:
          if (indented) NewLine();
          out_ += kept->texts[entry.index];
          lastWasText_ = false;
          break;
      }
    }
    return any;
  }

  void Child(const FieldTable& field, const void* object, std::uint32_t index,
             std::size_t occurrence, const KeptContent* kept, bool indented) {
    const void* value = field.at(object, occurrence);
    if (field.type) {
      Struct({field.written, field.uri}, *field.type, value, indented);
    } else {
      Value(field, value, ValueTagOf(kept, index, occurrence), indented);
    }
  }

  static const TagForm* ValueTagOf(const KeptContent* kept, std::uint32_t field,
                                   std::size_t occurrence) {
    if (!kept || kept->valueTags.empty()) return nullptr;
    const auto before = [](const ValueTag& tag, std::pair<std::uint32_t, std::size_t> key) {
      return tag.field < key.first || (tag.field == key.first && tag.occurrence < key.second);
    };
    const auto found = std::lower_bound(kept->valueTags.begin(), kept->valueTags.end(),
                                        std::make_pair(field, occurrence), before);
    if (found == kept->valueTags.end() || found->field != field || found->occurrence != occurrence)
      return nullptr;
    return &found->form;
  }

  // Markup as read is known by its hash and needs no second parse; markup
  // that the program set must be well-formed where it is written.
  void Markup(const std::string& markup, const KeptContent* kept) {
    const bool asRead = kept && kept->markupRead && MarkupHash(markup) == kept->markupHash;
    if (!asRead) CheckMarkup(markup);
    if (asRead && !kept->rawMarkup.empty() && InScope(kept->markupInjections)) {
      out_ += kept->rawMarkup;
    } else if (asRead) {
      WithoutNeedlessDeclarations(markup, kept->markupInjections);
    } else {
      out_ += markup;
    }
  }

  // Markup as read holds the declarations that it leans on, which the
  // document wrote outside it: those in scope here stay out, as there.
  void WithoutNeedlessDeclarations(std::string_view markup,
                                   const std::vector<Injection>& injections) {
    std::size_t copied = 0;
    std::size_t shift = 0;  // of the declarations before, in `markup`
    std::string declaration;
    for (const Injection& injection : injections) {
      declaration.clear();
      AppendDeclaration(declaration, injection.declaration);
      const std::size_t at = injection.offset + shift;
      out_.append(markup, copied, at - copied);
      const bool needed = InScope(injection.declaration.prefix) != injection.declaration.uri;
      if (needed) out_ += declaration;
      copied = at + declaration.size();
      shift += declaration.size();
    }
    out_.append(markup, copied, std::string_view::npos);
  }

  void CheckMarkup(const std::string& markup) const {
    const std::size_t fault = XmlFault(markup);
    if (fault != kFits) Refuse({}, FaultText(fault));
    // A reader takes a CR for a line break: markup says &#13; for one.
    const std::size_t cr = markup.find('\r');
    if (cr != std::string::npos)
      Refuse({}, "a CR in markup, which reads back as a line feed (write &#13;), at byte " +
                     std::to_string(cr));
    std::string wrapped = "<markup";
    for (std::size_t i = 0; i < scope_.size(); ++i) {
      if (!Shadowed(i))
        AppendDeclaration(wrapped, {std::string(scope_[i].prefix), std::string(scope_[i].uri)});
    }
    ((wrapped += '>') += markup) += "</markup>";
    StreamFailure failure;
    std::string undeclared;
    if (!StreamText(wrapped, UndeclaredPrefixes(), &undeclared, failure))
      Refuse({}, "markup that is not well-formed: " + failure.message);
    if (!undeclared.empty())
      Refuse({}, "markup that is not well-formed: the prefix " + undeclared + " is not declared");
  }

  // A name of markup whose prefix no declaration binds, which some versions
  // of libxml2 take for a warning only: its prefix goes into the string
  // that the parser's _private points to.
  static const xmlSAXHandler& UndeclaredPrefixes() {
    static const xmlSAXHandler handler = [] {
      xmlSAXHandler h{};
      h.startElementNs = [](void* context, const xmlChar*, const xmlChar* prefix,
                            const xmlChar* uri, int, const xmlChar**, int attributeCount, int,
                            const xmlChar** attributes) {
        auto& undeclared =
            *static_cast<std::string*>(static_cast<xmlParserCtxtPtr>(context)->_private);
        if (prefix && !uri && undeclared.empty()) undeclared = reinterpret_cast<const char*>(prefix);
        for (int i = 0; i < attributeCount; ++i, attributes += 5) {
          if (attributes[1] && !attributes[2] && undeclared.empty())
            undeclared = reinterpret_cast<const char*>(attributes[1]);
        }
      };
      return h;
    }();
    return handler;
  }

  bool Shadowed(std::size_t binding) const {
    for (std::size_t i = binding + 1; i < scope_.size(); ++i) {
      if (scope_[i].prefix == scope_[binding].prefix) return true;
    }
    return false;
  }

  // With the declarations it leans on, where they are not in scope.
  void Captured(const CapturedMarkup& markup) {
    if (!markup.raw.empty() && InScope(markup.injections)) {
      out_ += markup.raw;
      return;
    }
    std::size_t copied = 0;
    for (const Injection& injection : markup.injections) {
      out_.append(markup.text, copied, injection.offset - copied);
      copied = injection.offset;
      if (InScope(injection.declaration.prefix) != injection.declaration.uri)
        AppendDeclaration(out_, injection.declaration);
    }
    out_.append(markup.text, copied, std::string::npos);
  }

  void Declare(std::string_view prefix, std::string_view uri) {
    const std::size_t start = out_.size() + 1;
    out_ += prefix.empty() ? " xmlns" : " xmlns:";
    out_ += prefix;
    tagHash_.Add(std::string_view(out_).substr(start));
    tagHash_.Add(uri);
    out_ += "=\"";
    AppendChecked(uri, true, "xmlns");
    out_ += '"';
    scope_.push_back({depth_, prefix, uri});
  }

  // Declares the namespace of a name on the element being opened, unless it
  // is in scope there already.
  void Bind(std::string_view prefix, std::string_view uri) {
    if (prefix == "xml" || (!prefix.empty() && uri.empty())) return;
    if (InScope(prefix) != uri) Declare(prefix, uri);
  }

  // Whether every declaration that markup leans on is in scope here.
  bool InScope(const std::vector<Injection>& injections) const {
    for (const Injection& injection : injections) {
      if (InScope(injection.declaration.prefix) != injection.declaration.uri) return false;
    }
    return true;
  }

  std::string_view InScope(std::string_view prefix) const {
    for (auto it = scope_.rbegin(); it != scope_.rend(); ++it) {
      if (it->prefix == prefix) return it->uri;
    }
    return {};
  }

  void AppendName(const OpenName& name) {
    if (!name.prefix.empty()) (out_ += name.prefix) += ':';
    out_ += name.local;
  }

  // A value as text, before it is escaped.
  std::string_view ValueText(char (&buffer)[32], ValueType type, const void* value,
                             std::string_view attribute) const {
    switch (type) {
      case ValueType::kString:
        break;
      case ValueType::kBool:
        return *static_cast<const bool*>(value) ? "true" : "false";
      case ValueType::kInt64:
        return WrittenText(buffer, *static_cast<const std::int64_t*>(value));
      case ValueType::kDouble: {
        const std::string_view text = Formatted(buffer, *static_cast<const Decimal*>(value));
        if (text.empty()) Refuse(attribute, "a number that is not finite, which XML cannot hold");
        return text;
      }
    }
    return *static_cast<const std::string*>(value);
  }

  // Text content: in a CDATA section where the document had one and the
  // text can stand in one.
  void AppendText(ValueType type, const void* value, const TagForm* form) {
    char buffer[32];
    const std::string_view text = ValueText(buffer, type, value, {});
    if (form && form->cdata && text.find("]]>") == std::string_view::npos) {
      const std::size_t fault = XmlFault(text);
      if (fault != kFits) Refuse({}, FaultText(fault));
      ((out_ += "<![CDATA[") += text) += "]]>";
      return;
    }
    AppendChecked(text, false, {});
  }

  // Kept layout: the start tag as the document wrote it, while it says
  // what the one just written says.
  void UseRawTag(const TagForm* form) {
    if (!form || form->rawTag.empty() || form->rawHash != tagHash_.value()) return;
    out_.resize(tagStart_);
    out_ += form->rawTag;
  }

  void AppendChecked(std::string_view value, bool inAttribute, std::string_view attribute) {
    const std::size_t fault = AppendEscaped(out_, value, inAttribute);
    if (fault != kFits) Refuse(attribute, FaultText(fault));
  }

  static std::string FaultText(std::size_t fault) {
    return "bytes that are not UTF-8, or a character that XML cannot hold, at byte " +
           std::to_string(fault);
  }

  // Names the element, or its attribute, whose value XML cannot hold.
  [[noreturn]] void Refuse(std::string_view attribute, const std::string& why) const {
    std::string path;
    for (const OpenName& name : names_) {
      path += '/';
      if (!name.prefix.empty()) (path += name.prefix) += ':';
      path += name.local;
    }
    if (!attribute.empty()) (path += "/@") += attribute;
    throw WriteError("cannot write " + path + ": " + why);
  }

  void EndStartTag() {
    if (!inStartTag_) return;
    out_ += '>';
    inStartTag_ = false;
  }

  void NewLine() {
    out_ += '\n';
    out_.append(depth_ * 2, ' ');
  }

  const RootTable& root_;
  std::string out_;
  std::vector<Binding> scope_;  // the innermost last
  std::vector<OpenName> names_;  // of the open elements
  std::size_t depth_ = 0;
  bool inStartTag_ = false;
  bool lastWasText_ = false;  // the last thing written in the open element
  // Of the start tag being written: where it begins, and what it says.
  std::size_t tagStart_ = 0;
  TagHash tagHash_;
};

// Kept text without the white space around it, where a CR stands as the
// reference that it is kept as.
std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view kBlank = " \t\r\n";
  constexpr std::string_view kCr = "&#13;";
  for (std::size_t before = text.size() + 1; text.size() != before;) {
    before = text.size();
    text.remove_prefix(std::min(text.find_first_not_of(kBlank), text.size()));
    if (text.substr(0, kCr.size()) == kCr) text.remove_prefix(kCr.size());
    const std::size_t last = text.find_last_not_of(kBlank);
    text = text.substr(0, last == std::string_view::npos ? 0 : last + 1);
    if (text.size() >= kCr.size() && text.substr(text.size() - kCr.size()) == kCr)
      text.remove_suffix(kCr.size());
  }
  return text;
}

// One child as a program sees it: a field's value by its field, an
// unknown element, or text beside them that no field holds, without the
// white space around it, which is indentation. Pieces of such text are one,
// as a read without the layout drops the comments between them, and may
// have them handed over in other pieces.
struct SeenChild {
  ChildEntry::Kind kind;
  std::uint32_t field;
  const CapturedMarkup* markup;
  std::string text;

  friend bool operator==(const SeenChild& a, const SeenChild& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == ChildEntry::kUnknown) return *a.markup == *b.markup;
    return a.field == b.field && a.text == b.text;
  }
};

std::vector<SeenChild> SeenChildren(const TypeTable& type, const void* object,
                                    const KeptContent* kept) {
  std::vector<SeenChild> seen;
  ChildWalk walk(type, object, kept);
  ChildEntry entry{};
  std::size_t occurrence = 0;
  bool inText = false;
  while (walk.Next(entry, occurrence)) {
    if (entry.kind == ChildEntry::kLayout) continue;
    if (entry.kind == ChildEntry::kText) {
      if (kept->textInPlace) continue;  // the struct's own text, which its field holds
      if (!inText) seen.push_back({ChildEntry::kText, 0, nullptr, {}});
      seen.back().text += kept->texts[entry.index];
      inText = true;
      continue;
    }
    inText = false;
    const bool unknown = entry.kind == ChildEntry::kUnknown;
    seen.push_back({entry.kind, unknown ? 0 : entry.index,
                    unknown ? &kept->unknownElements[entry.index] : nullptr, {}});
  }
  for (SeenChild& child : seen) child.text = std::string(Trimmed(child.text));
  const auto blank = [](const SeenChild& child) {
    return child.kind == ChildEntry::kText && child.text.empty();
  };
  seen.erase(std::remove_if(seen.begin(), seen.end(), blank), seen.end());
  return seen;
}

// The attributes that no field holds, of the struct's element and of its values'.
bool SameUnknownAttributes(const KeptContent* a, const KeptContent* b) {
  static const std::vector<UnknownAttribute> kNone;
  const auto ofTag = [](const KeptContent* kept) -> const std::vector<UnknownAttribute>& {
    return kept ? kept->tag.unknownAttributes : kNone;
  };
  if (ofTag(a) != ofTag(b)) return false;
  const auto ofValues = [](const KeptContent* kept) {
    std::vector<std::pair<std::uint64_t, const std::vector<UnknownAttribute>*>> held;
    if (!kept) return held;
    for (const ValueTag& tag : kept->valueTags) {
      if (tag.form.unknownAttributes.empty()) continue;
      held.emplace_back((std::uint64_t{tag.field} << 32) | tag.occurrence,
                        &tag.form.unknownAttributes);
    }
    return held;
  };
  const auto heldA = ofValues(a);
  const auto heldB = ofValues(b);
  return std::equal(heldA.begin(), heldA.end(), heldB.begin(), heldB.end(),
                    [](const auto& x, const auto& y) {
                      return x.first == y.first && *x.second == *y.second;
                    });
}

}  // namespace

std::string WriteDocument(const RootTable& root, const void* document) {
  return DocumentWriter(root).Write(document);
}

bool SameKept(const TypeTable& type, const void* a, const void* b) {
  const KeptContent* keptA = KeptOf(type, a);
  const KeptContent* keptB = KeptOf(type, b);
  if (!keptA && !keptB) return true;
  return SameUnknownAttributes(keptA, keptB) &&
         SeenChildren(type, a, keptA) == SeenChildren(type, b, keptB);
}

// ---------------------------------------------------------------- files

void WriteFile(const std::string& path, const std::string& content) {
  const ReplaceResult result = ReplaceFile(path, content, Durability::kSynced);
  if (result.error != 0) throw WriteError("cannot write " + path + ": " + result.reason);
}

}  // namespace detail
}  // namespace tessaform
