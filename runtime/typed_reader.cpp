#include "typed_reader.h"

#include <algorithm>
#include <exception>

#include "field_values.h"

namespace tessaform {
namespace detail {
namespace reading {

const xmlSAXHandler& Reader::Handler() {
  static const xmlSAXHandler handler = [] {
    xmlSAXHandler h{};
    h.startElementNs = [](void* c, Name localName, Name prefix, Name uri, int namespaceCount,
                          const xmlChar** namespaces, int attributeCount, int defaulted,
                          const xmlChar** attributes) {
      bool read = false;
      if (namespaceCount == 0) {
        Deliver(c, [&](Reader& r, xmlParserCtxtPtr parser) {
          read = r.StartPlainChild(parser, localName, prefix, uri, attributeCount, attributes);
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

// The elements that most documents are mostly made of, read at the cost
// of a few comparisons: without the layout, the next of a struct's fields
// in their order or the same again in a list, written with the field's
// prefix and declaring nothing; a value whose tag holds no attribute, or a
// struct. False, with nothing done, for any other element.
bool Reader::StartPlainChild(xmlParserCtxtPtr parser, Name localName, Name prefix, Name uri,
                             int attributeCount, const xmlChar** attributes) {
  if (parser != DocumentParser() || options_.keepLayout || value_.field || frames_.empty())
    return false;
  Frame& parent = frames_.back();
  if (parent.kind != FrameKind::kStruct || parent.inText || parent.ordered ||
      parent.type->holdsMarkup)
    return false;
  InternedType& type = *parent.type;
  const std::size_t index = NextField(parent, localName, uri);
  if (index == kNoField || index < parent.lastField || type.prefixes[index] != prefix)
    return false;
  const FieldTable& field = type.table->fields[index];
  std::size_t& count = counts_[parent.countStart + index];
  if ((count && !field.repeated) || (!field.type && attributeCount != 0)) return false;
  if (field.makeRoom) MakeRoom(field, parent.object, count);
  ++count;
  parent.lastField = static_cast<std::uint32_t>(index);
  if (!field.type) return OpenPlainValue(field, parent.object, localName, prefix);
  InternedType*& childType = type.fieldTypes[index];
  if (!childType) childType = Intern(field.type);
  PushStruct(localName, prefix, &field, childType, field.slot(parent.object));
  ReadAttributes(frames_.back(), attributeCount, attributes);
  CheckRequiredAttributes(frames_.back());
  return true;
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
    // Before the push, which may move `parent`.
    void* const object = parent.object;
    Push(localName, prefix, FrameKind::kValue, &field, object);
    if (field.valueType == ValueType::kString)
      frames_.back().target = static_cast<std::string*>(field.slot(object));
  }
  if (again)
    throw Error("element <" + std::string(View(localName)) + "> appears more than once" +
                Advice("--list", OptionPath()));
  if (prefix != expectedPrefix || namespaceCount)
    KeepTag(frames_.back(), prefix, expectedPrefix, namespaceCount, namespaces);
  ReadAttributes(frames_.back(), attributeCount, attributes);
  if (field.type) CheckRequiredAttributes(frames_.back());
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
  if (size < kFirstGuess || (size & (size - 1)) != 0) return;
  if (stream_ && field.type == stream_->record) return;
  const unsigned long consumed = ConsumedBytes(DocumentParser());
  const std::size_t expectedBytes = sizeOf_(source_);
  if (consumed == 0 || expectedBytes == 0) return;
  const double guess = static_cast<double>(size) * kMargin * static_cast<double>(expectedBytes) /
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
    if (options_.keepLayout) frame.cdata = frame.cdata == 0 && isCdata ? 1 : 2;
    return;
  } else if (content) {
    text_ += text;
    if (options_.keepLayout) {
      frame.cdata = frame.cdata == 0 && isCdata ? 1 : 2;
      KeepText(frame, text, isCdata);  // the struct's text in its place among its children
    }
  } else if (frame.kind == FrameKind::kStruct) {
    KeepText(frame, text, isCdata);
    return;
  }
  BoundText(text_.size());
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

}  // namespace reading
}  // namespace detail
}  // namespace tessaform
