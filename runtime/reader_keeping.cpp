// What a struct keeps beside its fields, read where a document holds any:
// the order of its children where it departs from the fields', unknown
// content, markup, namespaces and prefixes as written, and the layout.

#include <algorithm>

#include "field_values.h"
#include "platform/utf8_text.h"
#include "typed_reader.h"
#include "xml_text.h"

namespace tessaform {
namespace detail {
namespace reading {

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

// Whether a value's text is no longer all text or one CDATA section: each
// section comes whole, in one call.
bool Reader::MixesCdata(const Frame& value, bool isCdata) const {
  return HasText(value) && (isCdata || value.cdata == 1);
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

}  // namespace reading
}  // namespace detail
}  // namespace tessaform
