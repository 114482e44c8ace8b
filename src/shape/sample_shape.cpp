#include "shape/sample_shape.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <tuple>
#include <unordered_set>

#include "platform/sax_events.h"
#include "platform/xml_stream.h"

namespace {

// libxml2 passes null for a missing prefix or namespace URI, which becomes the empty string that
// QName uses for no namespace.
std::string AsText(const xmlChar* text) {
  return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

ElementShape NewElement(const QName& name) {
  ElementShape element;
  element.name = name;
  return element;
}

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// Which of an element's children, or attributes, came right before which
// in some occurrence: the first time each came in it.
class OrderEvidence {
 public:
  void Note(std::size_t element, std::size_t before, std::size_t after) {
    const Edge edge{element, before, after};
    if (edge == last_) return;  // occurrences mostly repeat one another
    last_ = edge;
    if (!edges_.insert(edge).second) return;
    if (byElement_.size() <= element) byElement_.resize(element + 1);
    byElement_[element].emplace_back(before, after);
  }

  // The order of an element's `count` items that no occurrence contradicts
  // where there is one: each comes once those noted before it have. Ties go
  // to the first by `precedes`; a cycle is broken at the item with the
  // fewest items noted before it, then by `precedes`.
  template <class Precedes>
  std::vector<std::size_t> Order(std::size_t element, std::size_t count,
                                 Precedes precedes) const {
    std::vector<std::vector<std::size_t>> after(count);
    std::vector<std::size_t> before(count, 0);
    if (element < byElement_.size()) {
      for (const auto& [first, second] : byElement_[element]) {
        after[first].push_back(second);
        ++before[second];
      }
    }
    const auto comesFirst = [&](std::size_t a, std::size_t b) {
      return before[a] != before[b] ? before[a] < before[b] : precedes(a, b);
    };
    std::set<std::size_t, decltype(comesFirst)> waiting(comesFirst);
    for (std::size_t i = 0; i < count; ++i) waiting.insert(i);
    std::vector<std::size_t> order;
    while (!waiting.empty()) {
      const std::size_t next = *waiting.begin();
      waiting.erase(waiting.begin());
      order.push_back(next);
      for (std::size_t i : after[next]) {
        if (waiting.erase(i) == 0) continue;  // placed already, on a cycle
        --before[i];
        waiting.insert(i);
      }
    }
    return order;
  }

 private:
  struct Edge {
    std::size_t element, before, after;
    bool operator==(const Edge& other) const {
      return element == other.element && before == other.before && after == other.after;
    }
  };
  struct EdgeHash {
    std::size_t operator()(const Edge& edge) const {
      return std::hash<std::size_t>()((edge.element * 0x9E3779B97F4A7C15ULL) ^
                                      (edge.before << 20) ^ edge.after);
    }
  };
  std::unordered_set<Edge, EdgeHash> edges_;
  std::vector<std::vector<std::pair<std::size_t, std::size_t>>> byElement_;
  Edge last_{kNone, kNone, kNone};
};

// Applies `order`, a permutation of positions, to `items`.
template <class Item>
void Reorder(std::vector<Item>& items, const std::vector<std::size_t>& order) {
  std::vector<Item> ordered;
  ordered.reserve(items.size());
  for (std::size_t i : order) ordered.push_back(std::move(items[i]));
  items = std::move(ordered);
}

// One element of the sample being read, while it is open.
struct Occurrence {
  std::size_t element;
  std::vector<std::size_t> childCounts;  // by position in the element's children
  std::string text;                      // its own, not its children's
  bool hadChild = false;
  std::size_t lastNewChild = kNone;  // the position of the child that came first in it last
  bool holdsMarkup = false;
};

class ShapeReader {
 public:
  ShapeReader() = default;
  // A reader that gives no shape to the content of `markupHolders`.
  explicit ShapeReader(std::set<QName> markupHolders) : markupHolders_(std::move(markupHolders)) {}

  // Reads one more sample into the shape, from `contents` or else from the
  // file `name`; throws SampleFailure.
  void Read(const std::string& name, const std::optional<std::string>& contents) {
    open_.clear();
    SampleParse parse{{}, *this};
    StreamFailure failure;
    const bool complete = contents ? StreamText(*contents, Handlers(), &parse, failure)
                                   : StreamFile(name, Handlers(), &parse, failure);
    try {
      parse.RethrowStop();
    } catch (const LimitPassed& limit) {
      throw SampleFailure{name, limit.where.line, limit.message};
    } catch (const Mismatch& mismatch) {
      throw SampleFailure{name, mismatch.line, mismatch.message};
    }
    if (!complete) throw SampleFailure{name, failure.line, failure.message};
    if (firstSample_) firstName_ = name;
    firstSample_ = false;
  }

  // The shape, with each element's children and attributes in their merged order.
  SampleShape Take() {
    for (std::size_t e = 0; e < shape_.elements.size(); ++e) {
      ElementShape& element = shape_.elements[e];
      Reorder(element.children,
              childOrder_.Order(e, element.children.size(), [&](std::size_t a, std::size_t b) {
                return Ranks(element.children[a].element, element.children[b].element);
              }));
      Reorder(element.attributes,
              attributeOrder_.Order(e, element.attributes.size(), [&](std::size_t a, std::size_t b) {
                return std::tie(element.attributes[a].name.local, element.attributes[a].name.uri) <
                       std::tie(element.attributes[b].name.local, element.attributes[b].name.uri);
              }));
    }
    return std::move(shape_);
  }

  // The names whose content is markup. An occurrence inside markup makes no
  // name mixed, yet which occurrences are inside markup depends on which
  // names are mixed: the names mixed whatever else is grow until they
  // settle, and those that may still be mixed beside them hold markup too.
  std::set<QName> MarkupHolders() const {
    std::set<std::size_t> surely;
    std::set<std::size_t> possibly = MixedOutside(surely);
    for (std::set<std::size_t> next = MixedOutside(possibly); next != surely;
         next = MixedOutside(possibly)) {
      surely = std::move(next);
      possibly = MixedOutside(surely);
    }
    std::set<QName> names;
    for (std::size_t element : possibly) names.insert(shape_.elements[element].name);
    return names;
  }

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
        if (reader.markupDepth_ > 0) return;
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
        if (open.empty() || parse.reader.markupDepth_ > 0) return;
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
    if (EntersMarkup()) return {};
    std::size_t element = 0;
    if (open_.empty()) {
      if (shape_.elements.empty()) ElementOf(name);
      if (!(shape_.elements[0].name == name))
        return "its document element <" + name.local + "> is not <" +
               shape_.elements[0].name.local + "> as in " + firstName_;
    } else {
      element = EnterChild(name);
    }
    if (!name.uri.empty()) shape_.prefixes[name.uri].insert(prefix);
    ++shape_.elements[element].occurrences;
    const bool holdsMarkup = markupHolders_.count(name) > 0;
    shape_.elements[element].mixed = shape_.elements[element].mixed || holdsMarkup;
    open_.push_back({element, {}, {}, false, kNone, holdsMarkup});
    return {};
  }

  // Whether the element that starts is inside markup, which adds nothing to the shape.
  bool EntersMarkup() {
    if (markupDepth_ > 0) {
      ++markupDepth_;
      return true;
    }
    if (open_.empty() || !open_.back().holdsMarkup) return false;
    open_.back().hadChild = true;
    markupDepth_ = 1;
    return true;
  }

  // One element for each name, wherever it occurs.
  std::size_t ElementOf(const QName& name) {
    const auto known = elementOf_.try_emplace(name, shape_.elements.size());
    if (known.second) shape_.elements.push_back(NewElement(name));
    return known.first->second;
  }

  std::size_t EnterChild(const QName& name) {
    const std::size_t element = ElementOf(name);
    Occurrence& parent = open_.back();
    parent.hadChild = true;
    std::vector<ChildShape>& children = shape_.elements[parent.element].children;
    const auto known = childPosition_.try_emplace({parent.element, element}, children.size());
    if (known.second) children.push_back({element});
    const std::size_t position = known.first->second;
    if (parent.childCounts.size() <= position) parent.childCounts.resize(position + 1);
    if (parent.childCounts[position]++ == 0) {
      if (parent.lastNewChild != kNone)
        childOrder_.Note(parent.element, parent.lastNewChild, position);
      parent.lastNewChild = position;
    }
    return element;
  }

  // Names first by local name, so that namesakes of other namespaces sit together.
  bool Ranks(std::size_t a, std::size_t b) const {
    const QName& first = shape_.elements[a].name;
    const QName& second = shape_.elements[b].name;
    return std::tie(first.local, first.uri) < std::tie(second.local, second.uri);
  }

  void NoteNamespaces(int count, const xmlChar** namespaces) {
    // Holds for the whole first sample, so declarations on inner elements are noted as well as
    // those on the document element.
    if (!firstSample_) return;
    for (int i = 0; i < count; ++i)
      shape_.declarations.push_back({AsText(namespaces[2 * i]), AsText(namespaces[2 * i + 1])});
  }

  // Each attribute comes as local name, prefix, URI, and its value's start and end.
  void NoteAttributes(int count, const xmlChar** attributes) {
    const std::size_t index = open_.back().element;
    ElementShape& element = shape_.elements[index];
    std::size_t previous = kNone;
    for (int i = 0; i < count; ++i) {
      const xmlChar** attribute = attributes + 5 * i;
      const QName name{AsText(attribute[2]), AsText(attribute[0])};
      std::size_t position = 0;
      while (position < element.attributes.size() && !(element.attributes[position].name == name))
        ++position;
      if (position == element.attributes.size()) element.attributes.push_back({name, {}, 0});
      if (!name.uri.empty()) shape_.prefixes[name.uri].insert(AsText(attribute[1]));
      AttributeShape& found = element.attributes[position];
      const auto* start = reinterpret_cast<const char*>(attribute[3]);
      found.values.Note(
          std::string_view(start, static_cast<std::size_t>(attribute[4] - attribute[3])));
      ++found.holders;
      if (previous != kNone) attributeOrder_.Note(index, previous, position);
      previous = position;
    }
  }

  void End() {
    if (markupDepth_ > 0) {
      --markupDepth_;
      return;
    }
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
      if (!blank) NoteMixed(done.element);
    } else {
      element.wholeText.Note(done.text);
      if (!blank) {
        element.ownText.Note(done.text);
        ++element.textHolders;
      }
    }
    open_.pop_back();
  }

  // A mixed occurrence makes its name mixed unless one of its ancestors
  // turns out mixed, so the names of its ancestors go with it.
  void NoteMixed(std::size_t element) {
    shape_.elements[element].mixed = true;
    std::vector<std::size_t> ancestors;
    for (std::size_t i = 0; i + 1 < open_.size(); ++i) ancestors.push_back(open_[i].element);
    std::sort(ancestors.begin(), ancestors.end());
    ancestors.erase(std::unique(ancestors.begin(), ancestors.end()), ancestors.end());
    mixedWithin_.emplace(element, std::move(ancestors));
  }

  // The names mixed in some occurrence that no element of `holders` holds.
  std::set<std::size_t> MixedOutside(const std::set<std::size_t>& holders) const {
    std::set<std::size_t> mixed;
    for (const auto& [element, ancestors] : mixedWithin_) {
      if (std::none_of(ancestors.begin(), ancestors.end(),
                       [&](std::size_t ancestor) { return holders.count(ancestor) > 0; }))
        mixed.insert(element);
    }
    return mixed;
  }

  SampleShape shape_;
  std::map<QName, std::size_t> elementOf_;
  std::map<std::pair<std::size_t, std::size_t>, std::size_t> childPosition_;
  OrderEvidence childOrder_;
  OrderEvidence attributeOrder_;
  std::vector<Occurrence> open_;
  std::set<QName> markupHolders_;
  std::size_t markupDepth_ = 0;  // of the element open inside markup
  std::set<std::pair<std::size_t, std::vector<std::size_t>>> mixedWithin_;  // by NoteMixed
  bool firstSample_ = true;
  std::string firstName_;
};

// The contents of a sample that only one reading can read, such as a pipe:
// a file that is neither regular nor a directory. Nothing for the others.
std::optional<std::string> OnceOnlyContents(const TypedSample& sample) {
  struct stat status {};
  if (sample.contents || stat(sample.name.c_str(), &status) != 0) return std::nullopt;
  if (S_ISREG(status.st_mode) || S_ISDIR(status.st_mode)) return std::nullopt;
  std::ifstream in(sample.name, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// Which names are mixed shows only once every sample is read: a second
// reading then leaves out their content, where there is any.
SampleShape ReadSampleShapes(const std::vector<TypedSample>& samples) {
  std::vector<std::optional<std::string>> onceOnly;
  for (const TypedSample& sample : samples) onceOnly.push_back(OnceOnlyContents(sample));
  const auto readAll = [&](ShapeReader& reader) {
    for (std::size_t i = 0; i < samples.size(); ++i)
      reader.Read(samples[i].name, onceOnly[i] ? onceOnly[i] : samples[i].contents);
  };
  ShapeReader reader;
  readAll(reader);
  std::set<QName> markupHolders = reader.MarkupHolders();
  if (markupHolders.empty()) return reader.Take();
  ShapeReader withoutMarkup(std::move(markupHolders));
  readAll(withoutMarkup);
  return withoutMarkup.Take();
}
