#include "binding/binding_model.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_set>

#include "model/identifiers.h"
#include "model/parser_name.h"
#include "platform/utf8_text.h"

namespace {

constexpr char kXmlNamespace[] = "http://www.w3.org/XML/1998/namespace";

// Names that a struct's members never take from the document, so that the
// element's text and markup always keep theirs.
constexpr char kTextMember[] = "text";
constexpr char kMarkupMember[] = "markup";
// The struct's own fields name their types with std:: first.
constexpr char kStandardNamespace[] = "std";

// The functions beside the types in the binding's namespace.
const char* const kNamespaceFunctions[] = {"Read",           "ReadString", "ReadEach",
                                           "ReadEachString", "Write",      "WriteString"};

bool IsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }

// A file stem, or an element name without its '_', may start with one.
bool StartsWithDigit(const std::string& name) {
  return !name.empty() && name[0] >= '0' && name[0] <= '9';
}

// The words of a name, letters and digits (and bytes beyond ASCII), each
// raised at its first letter: junit-report gives JunitReport. Letters
// beyond ASCII stay as they are.
std::string WordsInPascalCase(const std::string& name) {
  std::string pascal;
  bool wordStart = true;
  for (char c : name) {
    const bool inWord = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || IsAsciiLower(c) ||
                        static_cast<unsigned char>(c) >= 0x80;
    if (!inWord) {
      wordStart = true;
      continue;
    }
    pascal += wordStart && IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
    wordStart = false;
  }
  return pascal;
}

// A type's name: order-item, order_item and orderItem give OrderItem.
std::string PascalCase(const std::string& name) {
  const std::string pascal = WordsInPascalCase(name);
  if (pascal.empty()) return "Element";
  return StartsWithDigit(pascal) ? "_" + pascal : pascal;
}

// English plurals of the names that XML formats use, irregular or Latin.
constexpr std::pair<const char*, const char*> kIrregularPlurals[] = {
    {"people", "person"},      {"men", "man"},
    {"women", "woman"},        {"children", "child"},
    {"feet", "foot"},          {"teeth", "tooth"},
    {"mice", "mouse"},         {"geese", "goose"},
    {"indices", "index"},      {"vertices", "vertex"},
    {"matrices", "matrix"},    {"appendices", "appendix"},
    {"analyses", "analysis"},  {"axes", "axis"},
    {"bases", "basis"},        {"theses", "thesis"},
    {"criteria", "criterion"}, {"phenomena", "phenomenon"},
    {"data", "datum"},         {"media", "medium"},
    {"leaves", "leaf"},        {"halves", "half"},
    {"shelves", "shelf"},      {"wolves", "wolf"},
    {"knives", "knife"},       {"lives", "life"},
    {"wives", "wife"},         {"selves", "self"},
    {"thieves", "thief"},      {"quizzes", "quiz"},
};

// Endings of a plural after its singular, and of the singular they replace.
struct PluralEnding {
  const char* singular;
  const char* plural;
};
constexpr PluralEnding kPluralEndings[] = {
    {"", "s"},     {"", "es"},    {"y", "ies"}, {"", "List"}, {"", "Set"},    {"", "Array"},
    {"", "_list"}, {"", "-list"}, {"", "_set"}, {"", "-set"}, {"", "_array"}, {"", "-array"},
};

bool EndsWith(std::string_view text, std::string_view ending) {
  return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

// items over item, entries over entry, children over child, itemList over
// item: the inner element is a list even where it occurs once. Names in
// capitals compare without case (ITEMS over ITEM, ITEMLIST over ITEM).
bool IsPluralPair(const std::string& outerName, const std::string& innerName) {
  if (innerName.empty()) return false;
  const bool capitals = innerName.back() >= 'A' && innerName.back() <= 'Z';
  const auto folded = [capitals](std::string_view text) {
    return capitals ? Utf8LowerCase(text) : std::string(text);
  };
  const std::string outer = folded(outerName);
  const std::string inner = folded(innerName);
  for (const auto& [plural, singular] : kIrregularPlurals) {
    const std::size_t stem = inner.size() - std::string_view(singular).size();
    if (EndsWith(inner, singular) && EndsWith(outer, plural) &&
        outer.size() - std::string_view(plural).size() == stem &&
        outer.compare(0, stem, inner, 0, stem) == 0)
      return true;
  }
  for (const PluralEnding& ending : kPluralEndings) {
    const std::string singular = folded(ending.singular);
    if (!EndsWith(inner, singular)) continue;
    if (outer == inner.substr(0, inner.size() - singular.size()) + folded(ending.plural))
      return true;
  }
  return false;
}

// The names taken in one scope; a name already taken gets _2, _3, ...,
// but for one that makes a macro (M_SQRT1 and M_SQRT1_2).
class Scope {
 public:
  void Take(const std::string& name) { taken_.insert(name); }
  std::string Claim(const std::string& name) {
    std::string claimed = name;
    for (int suffix = 2; IsMacroName(claimed) || taken_.count(claimed); ++suffix)
      claimed = name + "_" + std::to_string(suffix);
    taken_.insert(claimed);
    return claimed;
  }

 private:
  std::unordered_set<std::string> taken_;
};

constexpr char kSchemaInstance[] = "http://www.w3.org/2001/XMLSchema-instance";

// How many times a parent must occur, in all the samples, before what each
// of its occurrences holds is taken to be required.
constexpr std::size_t kRequiredEvidence = 3;

constexpr std::size_t kNoElement = static_cast<std::size_t>(-1);

// A field of an element's type, as an option names it.
struct FieldKey {
  std::size_t parent;
  bool attribute;
  QName name;
  bool operator<(const FieldKey& other) const {
    return std::tie(parent, attribute, name) < std::tie(other.parent, other.attribute, other.name);
  }
};

// The options that name fields, resolved against the shape.
struct FieldSettings {
  std::set<FieldKey> lists;
  std::set<FieldKey> optionals;
  std::set<FieldKey> requireds;
  // With the path that set each, for a refusal.
  std::map<FieldKey, TypeSetting> attributeTypes;
  std::map<std::size_t, TypeSetting> elementTypes;  // of a value element, or a struct's text
};

const char* TypeWord(ValueType type) {
  switch (type) {
    case ValueType::kBool:
      return "boolean";
    case ValueType::kInt64:
      return "integer";
    case ValueType::kDouble:
      return "decimal";
    case ValueType::kString:
      break;
  }
  return "string";
}

// The steps of a path such as /a/b/@c, after its first '/'.
std::vector<std::string> Steps(const std::string& path) {
  std::vector<std::string> steps;
  std::size_t start = 1;
  for (;;) {
    const std::size_t end = path.find('/', start);
    steps.push_back(path.substr(start, end == std::string::npos ? end : end - start));
    if (end == std::string::npos) return steps;
    start = end + 1;
  }
}

class BindingMaker {
 public:
  BindingMaker(const SampleShape& shape, const BindingOptions& options)
      : shape_(shape),
        options_(options),
        typeOfElement_(shape.elements.size(), -1),
        component_(shape.elements.size(), 0),
        repeatedAnywhere_(shape.elements.size(), false) {
    for (const ElementShape& element : shape.elements)
      for (const ChildShape& child : element.children)
        if (child.repeated) repeatedAnywhere_[child.element] = true;
  }

  Binding Make() {
    ResolveOptions();
    FindCycles();
    MakeTypes();
    binding_.root = static_cast<std::size_t>(typeOfElement_[0]);
    FindPaths();
    NameTypes();
    for (BoundType& type : binding_.types) NameMembers(type);
    WriteNames();
    FindRecordTypes();
    return std::move(binding_);
  }

 private:
  const ElementShape& Element(std::size_t index) const { return shape_.elements[index]; }

  bool IsStructElement(std::size_t index) const { return index == 0 || Element(index).isStruct(); }

  // The struct elements that a struct's fields hold: none inside markup.
  std::vector<std::size_t> StructChildren(std::size_t index) const {
    std::vector<std::size_t> held;
    if (Element(index).mixed) return held;
    for (const ChildShape& child : Element(index).children) {
      if (IsStructElement(child.element)) held.push_back(child.element);
    }
    return held;
  }

  // ---------------------------------------------------------------- options

  // The fields that `path` names: of every element that the path's steps
  // reach, in any namespace. Throws OptionFailure when it names none.
  std::vector<FieldKey> Resolve(const std::string& option, const std::string& path) const {
    const std::vector<std::string> steps = Steps(path);
    std::vector<FieldKey> fields;
    std::set<std::size_t> reached;
    if (steps.front() == Element(0).name.local) reached.insert(0);
    for (std::size_t s = 1; s < steps.size() && !reached.empty(); ++s) {
      const std::string& step = steps[s];
      const bool attribute = !step.empty() && step[0] == '@';
      std::set<std::size_t> next;
      fields.clear();
      if (attribute && s + 1 < steps.size()) break;  // an attribute holds no steps
      for (std::size_t parent : reached) {
        const ElementShape& element = Element(parent);
        if (attribute) {
          for (const AttributeShape& held : element.attributes)
            if (held.name.local == step.substr(1)) fields.push_back({parent, true, held.name});
        } else if (!element.mixed) {
          for (const ChildShape& child : element.children) {
            if (Element(child.element).name.local != step) continue;
            fields.push_back({parent, false, Element(child.element).name});
            next.insert(child.element);
          }
        }
      }
      reached = std::move(next);
    }
    if (steps.size() < 2 && !reached.empty())
      throw OptionFailure{option + " " + path +
                          " names the document element, which is always there"};
    if (fields.empty())
      throw OptionFailure{option + " " + path + " matches no element or attribute of the samples"};
    return fields;
  }

  std::size_t ChildElement(const FieldKey& key) const {
    for (const ChildShape& child : Element(key.parent).children)
      if (Element(child.element).name == key.name) return child.element;
    return kNoElement;
  }

  void ResolveOptions() {
    for (const std::string& path : options_.lists) {
      for (const FieldKey& key : Resolve("--list", path)) {
        if (key.attribute)
          throw OptionFailure{"--list " + path + " names an attribute, which holds one value"};
        settings_.lists.insert(key);
      }
    }
    std::map<FieldKey, std::string> optionalPaths;
    for (const std::string& path : options_.optionals)
      for (const FieldKey& key : Resolve("--optional", path)) {
        settings_.optionals.insert(key);
        optionalPaths.emplace(key, path);
      }
    // Two paths may name one field: the text of each cannot tell.
    for (const std::string& path : options_.requireds)
      for (const FieldKey& key : Resolve("--required", path)) {
        const auto optional = optionalPaths.find(key);
        if (optional != optionalPaths.end())
          throw OptionFailure{"--optional " + optional->second + " and --required " + path +
                              " both name " + Named(key)};
        settings_.requireds.insert(key);
      }
    for (const TypeSetting& setting : options_.types) {
      const std::string option = "--type " + setting.path + "=" + TypeWord(setting.type);
      for (const FieldKey& key : Resolve("--type", setting.path)) SetType(option, key, setting);
    }
  }

  // As a refusal names a field: "<c> of <b>" or "@id of <b>".
  std::string Named(const FieldKey& key) const {
    const std::string named = key.attribute ? "@" + key.name.local : "<" + key.name.local + ">";
    return named + " of <" + Element(key.parent).name.local + ">";
  }

  void SetType(const std::string& option, const FieldKey& key, const TypeSetting& setting) {
    const ValueKinds* values = nullptr;
    if (key.attribute) {
      for (const AttributeShape& held : Element(key.parent).attributes)
        if (held.name == key.name) values = &held.values;
      Claim(option, Named(key), key, settings_.attributeTypes, setting);
    } else {
      const std::size_t element = ChildElement(key);
      const ElementShape& held = Element(element);
      if (held.mixed || (held.isStruct() && held.textHolders == 0))
        throw OptionFailure{option + ": <" + held.name.local + "> holds elements, not a value"};
      values = held.isStruct() ? &held.ownText : &held.wholeText;
      Claim(option, "<" + held.name.local + ">", element, settings_.elementTypes, setting);
    }
    if (!values->Fits(setting.type))
      throw OptionFailure{option + ": the samples hold a value of " + key.name.local +
                          " that is no " + TypeWord(setting.type)};
  }

  // One value has one type, whichever paths reach it: an element's wherever
  // it occurs.
  template <class Key>
  static void Claim(const std::string& option, const std::string& named, const Key& key,
                    std::map<Key, TypeSetting>& types, const TypeSetting& setting) {
    const TypeSetting& earlier = types.emplace(key, setting).first->second;
    if (earlier.type != setting.type)
      throw OptionFailure{option + ": --type " + earlier.path + " gives " + named +
                          " another type, " + TypeWord(earlier.type)};
  }

  // ---------------------------------------------------------------- cycles

  // Tarjan's strongly connected components over the struct elements,
  // without recursion: a chain of types may be as long as there are names.
  void FindCycles() {
    const std::size_t count = shape_.elements.size();
    std::vector<std::size_t> index(count, kNoElement), low(count, 0);
    std::vector<bool> onStack(count, false);
    std::vector<std::size_t> stack;
    std::size_t nextIndex = 0, nextComponent = 1;
    struct Visit {
      std::size_t element;
      std::vector<std::size_t> children;
      std::size_t next;
    };
    for (std::size_t start = 0; start < count; ++start) {
      if (index[start] != kNoElement || !IsStructElement(start)) continue;
      std::vector<Visit> visits;
      const auto enter = [&](std::size_t element) {
        index[element] = low[element] = nextIndex++;
        stack.push_back(element);
        onStack[element] = true;
        visits.push_back({element, StructChildren(element), 0});
      };
      enter(start);
      while (!visits.empty()) {
        Visit& visit = visits.back();
        if (visit.next < visit.children.size()) {
          const std::size_t child = visit.children[visit.next++];
          if (index[child] == kNoElement) {
            enter(child);
          } else if (onStack[child]) {
            low[visit.element] = std::min(low[visit.element], index[child]);
          }
          continue;
        }
        const std::size_t element = visit.element;
        if (low[element] == index[element]) {
          for (std::size_t member = kNoElement; member != element;) {
            member = stack.back();
            stack.pop_back();
            onStack[member] = false;
            component_[member] = nextComponent;
          }
          ++nextComponent;
        }
        visits.pop_back();
        if (!visits.empty())
          low[visits.back().element] = std::min(low[visits.back().element], low[element]);
      }
    }
  }

  // A struct that holds itself, or a type that holds it, does so through a
  // vector: a struct cannot hold itself by value.
  bool OnCycle(std::size_t parent, std::size_t child) const {
    return IsStructElement(child) && component_[parent] == component_[child];
  }

  // ---------------------------------------------------------------- types

  bool Required(const FieldKey& key, std::size_t holders, std::size_t occurrences) const {
    if (settings_.optionals.count(key)) return false;
    if (settings_.requireds.count(key)) return true;
    if (key.attribute && key.name.uri == kSchemaInstance) return false;
    return occurrences >= kRequiredEvidence && holders == occurrences;
  }

  // A required field that some occurrence lacks would refuse the samples.
  void CheckRequired(const FieldKey& key, bool repeated, std::size_t holders,
                     std::size_t occurrences) const {
    if (!settings_.requireds.count(key)) return;
    const std::string option = "--required for " + Named(key);
    if (repeated) throw OptionFailure{option + ": it is a list, which may be empty"};
    if (holders < occurrences)
      throw OptionFailure{option + ": some <" + Element(key.parent).name.local +
                          "> of the samples has none"};
  }

  ValueType TypeOf(const ValueKinds& values, const ValueType* setting) const {
    return setting ? *setting : values.Type(options_.stringsOnly);
  }

  std::vector<BoundField> FieldsOf(std::size_t index) const {
    const ElementShape& element = Element(index);
    std::vector<BoundField> fields;
    for (const AttributeShape& attribute : element.attributes) {
      const FieldKey key{index, true, attribute.name};
      BoundField field(BoundField::Kind::kAttribute, attribute.name);
      CheckRequired(key, false, attribute.holders, element.occurrences);
      field.optional = !Required(key, attribute.holders, element.occurrences);
      const auto setting = settings_.attributeTypes.find(key);
      field.valueType =
          TypeOf(attribute.values,
                 setting == settings_.attributeTypes.end() ? nullptr : &setting->second.type);
      fields.push_back(field);
    }
    if (element.mixed) {
      fields.emplace_back(BoundField::Kind::kMarkup, QName{});  // empty where there is none
      return fields;
    }
    for (const ChildShape& child : element.children) {
      const ElementShape& held = Element(child.element);
      const FieldKey key{index, false, held.name};
      BoundField field(BoundField::Kind::kElement, held.name);
      field.repeated = repeatedAnywhere_[child.element] || OnCycle(index, child.element) ||
                       IsPluralPair(element.name.local, held.name.local) ||
                       settings_.lists.count(key);
      CheckRequired(key, field.repeated, child.holders, element.occurrences);
      field.optional = !field.repeated && !Required(key, child.holders, element.occurrences);
      if (IsStructElement(child.element)) {
        field.type = static_cast<int>(child.element);  // an element until all types are made
      } else {
        field.valueType = TypeOf(held.wholeText, ElementTypeSetting(child.element));
      }
      fields.push_back(field);
    }
    if (element.textHolders > 0) {
      BoundField field(BoundField::Kind::kText, {});
      field.optional =
          element.textHolders < element.occurrences || element.occurrences < kRequiredEvidence;
      field.valueType = TypeOf(element.ownText, ElementTypeSetting(index));
      fields.push_back(field);
    }
    return fields;
  }

  const ValueType* ElementTypeSetting(std::size_t element) const {
    const auto setting = settings_.elementTypes.find(element);
    return setting == settings_.elementTypes.end() ? nullptr : &setting->second.type;
  }

  // One type for each struct element that the document element reaches, in
  // depth-first post-order: each after the types it holds but by vector.
  void MakeTypes() {
    std::vector<bool> seen(shape_.elements.size(), false);
    struct Visit {
      std::size_t element;
      std::vector<std::size_t> children;
      std::size_t next;
    };
    std::vector<Visit> open{{0, StructChildren(0), 0}};
    seen[0] = true;
    std::vector<std::size_t> order;
    while (!open.empty()) {
      Visit& visit = open.back();
      if (visit.next == visit.children.size()) {
        order.push_back(visit.element);
        open.pop_back();
        continue;
      }
      const std::size_t child = visit.children[visit.next++];
      if (!seen[child]) {
        seen[child] = true;
        open.push_back({child, StructChildren(child), 0});
      }
    }
    for (std::size_t element : order) {
      typeOfElement_[element] = static_cast<int>(binding_.types.size());
      binding_.types.push_back({"", Element(element).name, "", FieldsOf(element), {}});
    }
    for (BoundType& type : binding_.types) {
      for (BoundField& field : type.fields) {
        if (field.type >= 0) field.type = typeOfElement_[static_cast<std::size_t>(field.type)];
      }
    }
  }

  // Each type's shortest path from the document element, the first of its
  // fields first, for the comments that name it.
  void FindPaths() {
    binding_.types[binding_.root].path = {binding_.types[binding_.root].element.local};
    std::vector<std::size_t> queue{binding_.root};
    for (std::size_t next = 0; next < queue.size(); ++next) {
      const BoundType& type = binding_.types[queue[next]];
      for (const BoundField& field : type.fields) {
        if (field.type < 0) continue;
        BoundType& held = binding_.types[static_cast<std::size_t>(field.type)];
        if (!held.path.empty()) continue;
        held.path = type.path;
        held.path.push_back(field.name.local);
        queue.push_back(static_cast<std::size_t>(field.type));
      }
    }
  }

  // ---------------------------------------------------------------- names

  // The prefix that stands for `uri` in names: the first that the samples write.
  std::string PrefixOf(const std::string& uri) const {
    const auto known = shape_.prefixes.find(uri);
    if (known == shape_.prefixes.end()) return "";
    for (const std::string& prefix : known->second)
      if (!prefix.empty()) return prefix;
    return "";
  }

  // Namesakes of one name: those of `home` first, then of no namespace, then by URI.
  static auto NamespaceRank(const QName& name, const std::string& home) {
    return std::make_tuple(name.uri == home ? 0 : name.uri.empty() ? 1 : 2, name.uri, name.local);
  }

  // PascalCase of the element name. Of namesakes in other namespaces, or
  // names that PascalCase makes one, the first by NamespaceRank keeps it and
  // the others take their namespace's prefix before it, or a suffix. Nothing
  // depends on the order of the samples, and a sample that adds a type
  // renames none of the others but a namesake ranked after the new one.
  void NameTypes() {
    const std::string& home = binding_.types[binding_.root].element.uri;
    std::vector<std::size_t> byRank(binding_.types.size());
    for (std::size_t i = 0; i < byRank.size(); ++i) byRank[i] = i;
    std::sort(byRank.begin(), byRank.end(), [&](std::size_t a, std::size_t b) {
      return NamespaceRank(binding_.types[a].element, home) <
             NamespaceRank(binding_.types[b].element, home);
    });
    Scope scope;
    for (const char* function : kNamespaceFunctions) scope.Take(function);
    std::set<std::string> plain;
    std::vector<std::size_t> namesakes;
    for (std::size_t i : byRank) {
      const std::string name = MacroSafeIdentifier(PascalCase(binding_.types[i].element.local));
      if (plain.insert(name).second) {
        binding_.types[i].name = scope.Claim(name);
      } else {
        namesakes.push_back(i);
      }
    }
    for (std::size_t i : namesakes) {
      const QName& element = binding_.types[i].element;
      const std::string prefix = PrefixOf(element.uri);
      const std::string name = PascalCase(element.local);
      binding_.types[i].name =
          scope.Claim(MacroSafeIdentifier(prefix.empty() ? name : PascalCase(prefix) + name));
    }
  }

  // Attributes claim their names before elements, each by NamespaceRank;
  // a namesake in another namespace takes its prefix first. An element's
  // own text and markup come last, so that an element named text keeps
  // its name.
  void NameMembers(BoundType& type) const {
    Scope scope;
    scope.Take(kStandardNamespace);
    scope.Take(type.name);
    scope.Take(kKeptMember);
    std::vector<BoundField*> named;
    std::vector<BoundField*> content;
    for (BoundField& field : type.fields) {
      const bool isContent =
          field.kind == BoundField::Kind::kText || field.kind == BoundField::Kind::kMarkup;
      (isContent ? content : named).push_back(&field);
    }
    std::stable_sort(named.begin(), named.end(), [&](const BoundField* a, const BoundField* b) {
      return std::make_tuple(a->kind, NamespaceRank(a->name, type.element.uri)) <
             std::make_tuple(b->kind, NamespaceRank(b->name, type.element.uri));
    });
    std::set<std::string> plain;
    for (BoundField* field : named) {
      std::string name = MacroSafeIdentifier(field->name.local);
      const std::string prefix = PrefixOf(field->name.uri);
      if (!plain.insert(name).second && !prefix.empty())
        name = MacroSafeIdentifier(prefix + "_" + field->name.local);
      field->member = scope.Claim(name);
    }
    for (BoundField* field : content)
      field->member =
          scope.Claim(field->kind == BoundField::Kind::kText ? kTextMember : kMarkupMember);
  }

  // The first sample's declarations go on the document element; a URI that
  // none of them binds, or that an attribute needs a prefix for, gets one.
  // An element written without a prefix declares its namespace as the
  // default where the writer finds another in scope.
  void WriteNames() {
    std::set<std::string> prefixes{"xml"};
    const bool rootHasNamespace = !binding_.types[binding_.root].element.uri.empty();
    for (const NamespaceDeclaration& declaration : shape_.declarations) {
      if (declaration.prefix.empty() && !rootHasNamespace) continue;  // it would take in the root
      if (prefixes.insert(declaration.prefix).second)
        binding_.rootDeclarations.push_back(declaration);
    }
    for (BoundType& type : binding_.types) {
      type.written = WrittenName(type.element, false);
      for (BoundField& field : type.fields) {
        if (field.kind == BoundField::Kind::kAttribute)
          field.written = WrittenName(field.name, true);
        if (field.kind == BoundField::Kind::kElement)
          field.written = WrittenName(field.name, false);
      }
    }
  }

  std::string WrittenName(const QName& name, bool attribute) {
    if (name.uri.empty()) return name.local;
    if (name.uri == kXmlNamespace) return "xml:" + name.local;
    const std::string prefix = PrefixFor(name.uri, attribute);
    return prefix.empty() ? name.local : prefix + ":" + name.local;
  }

  std::string PrefixFor(const std::string& uri, bool attribute) {
    for (const NamespaceDeclaration& declaration : binding_.rootDeclarations) {
      if (declaration.uri == uri && !(attribute && declaration.prefix.empty()))
        return declaration.prefix;
    }
    std::string prefix;
    for (int n = 1; prefix.empty() || !IsFreePrefix(prefix); ++n) prefix = "ns" + std::to_string(n);
    binding_.rootDeclarations.push_back({prefix, uri});
    return prefix;
  }

  bool IsFreePrefix(const std::string& prefix) const {
    for (const NamespaceDeclaration& declaration : binding_.rootDeclarations) {
      if (declaration.prefix == prefix) return false;
    }
    return true;
  }

  void FindRecordTypes() {
    std::vector<bool> held(binding_.types.size(), false);
    for (const BoundType& type : binding_.types) {
      for (const BoundField& field : type.fields) {
        if (field.repeated && field.type >= 0) held[static_cast<std::size_t>(field.type)] = true;
      }
    }
    for (std::size_t t = 0; t < held.size(); ++t) {
      if (held[t]) binding_.recordTypes.push_back(t);
    }
  }

  const SampleShape& shape_;
  const BindingOptions& options_;
  FieldSettings settings_;
  std::vector<int> typeOfElement_;
  std::vector<std::size_t> component_;  // of each element, among the struct elements' cycles
  // Of each element: some parent holds more than one, so every parent may.
  std::vector<bool> repeatedAnywhere_;
  Binding binding_;
};

std::string NestedNameFault(const std::string& nested) {
  if (nested.empty()) return "has an empty name before or after ::";
  if (StartsWithDigit(nested)) return "holds the name " + nested + ", which starts with a digit";
  const std::string safe = MacroSafeIdentifier(nested);
  if (safe == nested) return "";
  if (safe == nested + "_")
    return "holds the name " + nested + ", which is a C++ keyword or a name that its headers take";
  return "holds the name " + nested + ", which is no C++ identifier";
}

// The namespaces that the generated code itself uses, and names of the
// global namespace that the C headers take.
bool IsTakenNamespace(const std::string& name) {
  return name == "std" || name == "tessaform" || IsCGlobalName(name);
}

}  // namespace

// Why a name cannot be the binding's namespace, or "", by the nested names
// that "::" separates.
std::string NamespaceNameFault(const std::string& name) {
  const std::string first = name.substr(0, name.find("::"));
  if (IsTakenNamespace(first))
    return "begins with " + first +
           (IsCGlobalName(first) ? ", which the C headers declare in the global namespace"
                                 : ", a namespace that the generated code uses");
  for (std::size_t start = 0;;) {
    const std::size_t end = name.find("::", start);
    const std::string nested = name.substr(start, end == std::string::npos ? end : end - start);
    const std::string fault = NestedNameFault(nested);
    if (!fault.empty()) return fault;
    if (end == std::string::npos) return "";
    start = end + 2;
  }
}

bool IsNamespaceName(const std::string& name) { return NamespaceNameFault(name).empty(); }

namespace {

// The namespace that a base name gives, when none is set.
std::string NamespaceOf(const std::string& base) {
  std::string name = MacroSafeIdentifier(base);
  if (IsTakenNamespace(name)) name += "_binding";
  // Not "_" first, as the global namespace reserves such names.
  if (StartsWithDigit(name)) name.insert(0, "binding_");
  return name;
}

}  // namespace

Binding MakeBinding(const SampleShape& shape, const std::vector<std::string>& sampleNames,
                    const BindingOptions& options) {
  Binding binding = BindingMaker(shape, options).Make();
  const std::string& first = sampleNames.front();
  binding.sampleName = first.substr(first.find_last_of("/\\") + 1);
  if (sampleNames.size() > 1)
    binding.sampleName += " and " + std::to_string(sampleNames.size() - 1) + " more";
  std::string base = options.baseName.empty() ? SampleStem(first) : options.baseName;
  if (WordsInPascalCase(base).empty()) base = shape.elements[0].name.local;
  if (WordsInPascalCase(base).empty()) base = "document";
  binding.fileStem = WordsInPascalCase(base) + "Binding";
  binding.cppNamespace = options.cppNamespace.empty() ? NamespaceOf(base) : options.cppNamespace;
  return binding;
}
