#include "shape/sample_shape.h"

#include <map>

#include "platform/sax_events.h"
#include "platform/xml_stream.h"

namespace {

std::string AsText(const xmlChar* text) {
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

ElementShape NewElement(const QName& name, const std::string& prefix,
                        std::vector<std::string> path) {
  ElementShape element;
  element.name = name;
  element.prefix = prefix;
  element.path = std::move(path);
  return element;
}

// One element of the sample being read, while it is open.
struct Occurrence {
  std::size_t element;
  std::vector<std::size_t> childCounts;  // by position in the element's children
  std::string text;                      // its own, not its children's
  bool hadChild = false;
};

class ShapeReader {
 public:
  // Reads one more sample into the shape; throws SampleFailure.
  void Read(const TypedSample& sample) {
    open_.clear();
    SampleParse parse{{}, *this};
    StreamFailure failure;
    const bool complete = sample.contents
                              ? StreamText(*sample.contents, Handlers(), &parse, failure)
                              : StreamFile(sample.name, Handlers(), &parse, failure);
    try {
      parse.RethrowStop();
    } catch (const LimitPassed& limit) {
      throw SampleFailure{sample.name, limit.where.line, limit.message};
    } catch (const Mismatch& mismatch) {
      throw SampleFailure{sample.name, mismatch.line, mismatch.message};
    }
    if (!complete) throw SampleFailure{sample.name, failure.line, failure.message};
    firstSample_ = false;
  }

  SampleShape Take() { return std::move(shape_); }

 private:
  // The events of one sample's parse.
  struct SampleParse : SaxEvents {
    ShapeReader& reader;
  };

  // A later sample whose document element is not the first one's.
  struct Mismatch {
    int line;
    std::string message;
  };

  template <class Event>
  static void Deliver(void* context, Event event) {
    SaxEvents::Deliver<SampleParse>(context, event);
  }

  static xmlSAXHandler Handlers() {
    xmlSAXHandler handlers{};
    handlers.startElementNs = [](void* context, const xmlChar* local, const xmlChar* prefix,
                                 const xmlChar* uri, int namespaceCount, const xmlChar** namespaces,
                                 int attributeCount, int, const xmlChar** attributes) {
      Deliver(context, [&](SampleParse& parse, xmlParserCtxtPtr parser) {
        parse.CountEntityOutput(parser, 0);
        ShapeReader& reader = parse.reader;
        const std::string mismatch = reader.Start({AsText(uri), AsText(local)}, AsText(prefix));
        if (!mismatch.empty()) throw Mismatch{parse.Where().line, mismatch};
        reader.NoteNamespaces(namespaceCount, namespaces);
        reader.NoteAttributes(attributeCount, attributes);
      });
    };
    handlers.endElementNs = [](void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
      Deliver(context, [](SampleParse& parse, xmlParserCtxtPtr) { parse.reader.End(); });
    };
    // After an error libxml2 reports no more elements but still blank text,
    // so no element may be open then.
    handlers.characters = [](void* context, const xmlChar* text, int length) {
      Deliver(context, [&](SampleParse& parse, xmlParserCtxtPtr parser) {
        parse.CountEntityOutput(parser, static_cast<std::size_t>(length));
        std::vector<Occurrence>& open = parse.reader.open_;
        if (open.empty()) return;
        std::string& own = open.back().text;
        own.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
        parse.BoundText(own.size());
      });
    };
    handlers.cdataBlock = handlers.characters;
    return handlers;
  }

  // Why a later sample's document element is not the first one's, or empty.
  std::string Start(const QName& name, const std::string& prefix) {
    std::size_t element = 0;
    if (open_.empty()) {
      if (shape_.elements.empty())
        shape_.elements.push_back(NewElement(name, prefix, {name.local}));
      if (!(shape_.elements[0].name == name))
        return "its document element <" + name.local + "> is not <" +
               shape_.elements[0].name.local + "> as in the first sample";
    } else {
      element = EnterChild(name, prefix);
    }
    ++shape_.elements[element].occurrences;
    open_.push_back({element, {}, {}, false});
    return {};
  }

  // The element that a child of this name of the open element stands for:
  // an ancestor's own when the name is an ancestor's, else one of its own.
  std::size_t EnterChild(const QName& name, const std::string& prefix) {
    Occurrence& parent = open_.back();
    parent.hadChild = true;
    const std::size_t count = shape_.elements[parent.element].children.size();
    const auto known = childPosition_.try_emplace({parent.element, name}, count);
    if (known.second) {
      ChildShape child = NewChild(name, prefix);  // may grow the elements
      shape_.elements[parent.element].children.push_back(child);
    }
    const std::size_t position = known.first->second;
    if (parent.childCounts.size() <= position) parent.childCounts.resize(position + 1);
    ++parent.childCounts[position];
    return shape_.elements[parent.element].children[position].element;
  }

  ChildShape NewChild(const QName& name, const std::string& prefix) {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it) {
      if (shape_.elements[it->element].name == name) return {it->element, true};
    }
    std::vector<std::string> path = shape_.elements[open_.back().element].path;
    path.push_back(name.local);
    shape_.elements.push_back(NewElement(name, prefix, std::move(path)));
    return {shape_.elements.size() - 1};
  }

  void NoteNamespaces(int count, const xmlChar** namespaces) {
    if (!firstSample_) return;
    for (int i = 0; i < count; ++i)
      shape_.declarations.push_back({AsText(namespaces[2 * i]), AsText(namespaces[2 * i + 1])});
  }

  // Each attribute comes as local name, prefix, URI, and its value's start and end.
  void NoteAttributes(int count, const xmlChar** attributes) {
    ElementShape& element = shape_.elements[open_.back().element];
    for (int i = 0; i < count; ++i) {
      const xmlChar** attribute = attributes + 5 * i;
      const QName name{AsText(attribute[2]), AsText(attribute[0])};
      AttributeShape* found = nullptr;
      for (AttributeShape& known : element.attributes) {
        if (known.name == name) found = &known;
      }
      if (!found) {
        element.attributes.push_back({name, AsText(attribute[1]), {}, 0});
        found = &element.attributes.back();
      }
      const auto* start = reinterpret_cast<const char*>(attribute[3]);
      found->values.Note(
          std::string_view(start, static_cast<std::size_t>(attribute[4] - attribute[3])));
      ++found->holders;
    }
  }

  void End() {
    const Occurrence& done = open_.back();
    ElementShape& element = shape_.elements[done.element];
    for (std::size_t position = 0; position < done.childCounts.size(); ++position) {
      const std::size_t count = done.childCounts[position];
      ChildShape& child = element.children[position];
      if (count > 0) ++child.holders;
      if (count > 1) child.repeated = true;
    }
    const bool blank = IsBlankText(done.text);
    if (done.hadChild) {
      element.mixed = element.mixed || !blank;
    } else {
      element.wholeText.Note(done.text);
      if (!blank) {
        element.ownText.Note(done.text);
        ++element.textHolders;
      }
    }
    open_.pop_back();
  }

  SampleShape shape_;
  std::map<std::pair<std::size_t, QName>, std::size_t> childPosition_;
  std::vector<Occurrence> open_;
  bool firstSample_ = true;
};

}  // namespace

SampleShape ReadSampleShapes(const std::vector<TypedSample>& samples) {
  ShapeReader reader;
  for (const TypedSample& sample : samples) reader.Read(sample);
  return reader.Take();
}
