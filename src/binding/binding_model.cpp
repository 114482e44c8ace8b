#include "binding/binding_model.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "model/identifiers.h"
#include "model/name_forms.h"
#include "model/parser_name.h"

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

// order-item, order_item and orderItem give OrderItem. Letters beyond ASCII
// stay as they are.
std::string PascalCase(const std::string& name) {
  std::string pascal;
  bool wordStart = true;
  for (char c : name) {
    if (c == '-' || c == '_' || c == '.') {
      wordStart = true;
      continue;
    }
    pascal += wordStart && IsAsciiLower(c) ? static_cast<char>(c - 'a' + 'A') : c;
    wordStart = false;
  }
  if (pascal.empty()) return "Element";
  return StartsWithDigit(pascal) ? "_" + pascal : pascal;
}

// items over item: the inner element is a list even where it occurs once.
bool IsPluralPair(const std::string& outer, const std::string& inner) {
  return outer.size() == inner.size() + 1 && outer.back() == 's' &&
         outer.compare(0, inner.size(), inner) == 0;
}

std::string PathText(const std::vector<std::string>& path) {
  std::string text;
  for (const std::string& name : path) text += "/" + name;
  return text;
}

// The names taken in one scope; a name already taken gets _2, _3, ...,
// but for one that makes a macro (M_SQRT1 and M_SQRT1_2).
class Scope {
 public:
  void Take(const std::string& name) { taken_.insert(name); }
  // With `companion`, the name is also free with it appended, which is taken too.
  std::string Claim(const std::string& name, const std::string& companion = "") {
    std::string claimed = name;
    for (int suffix = 2;
         IsMacroName(claimed) || taken_.count(claimed) || taken_.count(claimed + companion);
         ++suffix)
      claimed = name + "_" + std::to_string(suffix);
    taken_.insert(claimed);
    taken_.insert(claimed + companion);
    return claimed;
  }

 private:
  std::unordered_set<std::string> taken_;
};

class BindingMaker {
 public:
  BindingMaker(const SampleShape& shape, const BindingOptions& options)
      : shape_(shape),
        options_(options),
        lists_(options.lists.begin(), options.lists.end()),
        typeOfShape_(shape.elements.size(), -1),
        shareable_(shape.elements.size(), true) {}

  Binding Make() {
    std::vector<std::size_t> ancestors;
    MarkRecursion(0, ancestors);
    MakeTypes(0);
    for (BoundType& type : binding_.types) {
      for (BoundField& field : type.fields) {
        if (field.type >= 0) field.type = typeOfShape_[static_cast<std::size_t>(field.type)];
      }
    }
    binding_.root = static_cast<std::size_t>(typeOfShape_[0]);
    NameTypes();
    for (BoundType& type : binding_.types) NameMembers(type);
    WriteNames();
    FindRecordTypes();
    return std::move(binding_);
  }

 private:
  const ElementShape& Element(std::size_t index) const { return shape_.elements[index]; }

  bool IsStructShape(std::size_t index) const { return index == 0 || Element(index).isStruct(); }

  // Shapes on a cycle of recursion get types of their own: their fields
  // refer to types not made yet.
  void MarkRecursion(std::size_t index, std::vector<std::size_t>& ancestors) {
    ancestors.push_back(index);
    for (const ChildShape& child : Element(index).children) {
      if (child.recursive) {
        const auto target = std::find(ancestors.begin(), ancestors.end(), child.element);
        for (auto it = target; it != ancestors.end(); ++it) shareable_[*it] = false;
      } else {
        MarkRecursion(child.element, ancestors);
      }
    }
    ancestors.pop_back();
  }

  bool IsListed(const ElementShape& parent, const ChildShape& child) const {
    return child.repeated || child.recursive ||
           IsPluralPair(parent.name.local, Element(child.element).name.local) ||
           lists_.count(PathText(Element(child.element).path)) != 0;
  }

  std::vector<BoundField> FieldsOf(std::size_t index) const {
    const ElementShape& element = Element(index);
    std::vector<BoundField> fields;
    for (const AttributeShape& attribute : element.attributes) {
      BoundField field(BoundField::Kind::kAttribute, attribute.name);
      field.optional = attribute.holders < element.occurrences;
      field.valueType = attribute.values.Type(options_.stringsOnly);
      fields.push_back(field);
    }
    if (element.mixed) {
      fields.emplace_back(BoundField::Kind::kMarkup, QName{});  // empty where there is none
      return fields;
    }
    for (const ChildShape& child : element.children) {
      const ElementShape& held = Element(child.element);
      BoundField field(BoundField::Kind::kElement, held.name);
      field.repeated = IsListed(element, child);
      field.optional = !field.repeated && child.holders < element.occurrences;
      if (IsStructShape(child.element)) {
        field.type = static_cast<int>(child.element);  // a shape until all types are made
      } else {
        field.valueType = held.wholeText.Type(options_.stringsOnly);
      }
      fields.push_back(field);
    }
    if (element.textHolders > 0) {
      BoundField field(BoundField::Kind::kText, {});
      field.optional = element.textHolders < element.occurrences;
      field.valueType = element.ownText.Type(options_.stringsOnly);
      fields.push_back(field);
    }
    return fields;
  }

  // What two elements of one name must agree on to share a type. Fields
  // compare as a set, since their order follows the order of the samples.
  std::string Signature(std::size_t index, const std::vector<BoundField>& fields) const {
    std::vector<std::string> parts;
    for (const BoundField& field : fields) {
      const int type = field.type >= 0 ? typeOfShape_[static_cast<std::size_t>(field.type)] : -1;
      parts.push_back(std::to_string(static_cast<int>(field.kind)) + "\x1f" + field.name.uri +
                      "\x1f" + field.name.local + "\x1f" + std::to_string(field.optional) +
                      std::to_string(field.repeated) +
                      std::to_string(static_cast<int>(field.valueType)) + "\x1f" +
                      std::to_string(type));
    }
    std::sort(parts.begin(), parts.end());
    std::string signature = Element(index).name.uri + "\x1e" + Element(index).name.local;
    for (const std::string& part : parts) signature += "\x1e" + part;
    return signature;
  }

  // Children first, so that a type's fields know their types.
  void MakeTypes(std::size_t index) {
    for (const ChildShape& child : Element(index).children) {
      if (!child.recursive && !Element(index).mixed) MakeTypes(child.element);
    }
    if (!IsStructShape(index)) return;
    std::vector<BoundField> fields = FieldsOf(index);
    if (shareable_[index]) {
      const auto [shared, isNew] = typeOfSignature_.try_emplace(
          Signature(index, fields), static_cast<int>(binding_.types.size()));
      if (!isNew) {
        typeOfShape_[index] = shared->second;
        AdoptPath(binding_.types[static_cast<std::size_t>(shared->second)], index);
        return;
      }
    }
    typeOfShape_[index] = static_cast<int>(binding_.types.size());
    binding_.types.push_back({"", Element(index).name, "", std::move(fields), {}});
    AdoptPath(binding_.types.back(), index);
  }

  // A shared type is known by the first of its paths, whatever the order of the samples.
  void AdoptPath(BoundType& type, std::size_t index) const {
    if (type.path.empty() || Element(index).path < type.path) type.path = Element(index).path;
  }

  // PascalCase of the element name; where several types would take one
  // name, each takes its parent's name before it, then its grandparent's,
  // and where the path runs out, a suffix in the order of the paths.
  void NameTypes() {
    std::vector<std::size_t> byPath(binding_.types.size());
    for (std::size_t i = 0; i < byPath.size(); ++i) byPath[i] = i;
    std::sort(byPath.begin(), byPath.end(), [&](std::size_t a, std::size_t b) {
      return binding_.types[a].path < binding_.types[b].path;
    });
    std::vector<std::string> names(binding_.types.size());
    std::vector<std::size_t> level(binding_.types.size(), 1);
    for (std::size_t i : byPath)
      names[i] = MacroSafeIdentifier(PascalCase(binding_.types[i].element.local));
    const std::set<std::string> reserved(std::begin(kNamespaceFunctions),
                                         std::end(kNamespaceFunctions));
    for (bool changed = true; changed;) {
      changed = false;
      std::map<std::string, std::vector<std::size_t>> holders;
      for (std::size_t i : byPath) holders[names[i]].push_back(i);
      for (const auto& [name, types] : holders) {
        if (types.size() < 2 && !reserved.count(name)) continue;
        for (std::size_t i : types) {
          const std::vector<std::string>& path = binding_.types[i].path;
          if (level[i] >= path.size()) continue;
          names[i] = MacroSafeIdentifier(PascalCase(path[path.size() - 1 - level[i]++]) + names[i]);
          changed = true;
        }
      }
    }
    Scope scope;
    for (const char* function : kNamespaceFunctions) scope.Take(function);
    for (std::size_t i : byPath) binding_.types[i].name = scope.Claim(names[i]);
  }

  // Attributes claim their names before elements, each in name order, so
  // that the names never depend on the order of the samples.
  void NameMembers(BoundType& type) const {
    Scope scope;
    scope.Take(kTextMember);
    scope.Take(kMarkupMember);
    scope.Take(kStandardNamespace);
    scope.Take(type.name);
    std::vector<BoundField*> named;
    for (BoundField& field : type.fields) {
      if (field.kind == BoundField::Kind::kText) field.member = kTextMember;
      if (field.kind == BoundField::Kind::kMarkup) field.member = kMarkupMember;
      if (field.member.empty()) named.push_back(&field);
    }
    std::stable_sort(named.begin(), named.end(), [](const BoundField* a, const BoundField* b) {
      return std::tie(a->kind, a->name.local, a->name.uri) <
             std::tie(b->kind, b->name.local, b->name.uri);
    });
    for (BoundField* field : named)
      field->member = scope.Claim(MacroSafeIdentifier(field->name.local));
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
  const std::set<std::string> lists_;
  std::vector<int> typeOfShape_;
  std::vector<bool> shareable_;
  std::unordered_map<std::string, int> typeOfSignature_;
  Binding binding_;
};

// The namespaces that the generated code itself uses, and names of the
// global namespace that the C headers take.
bool IsTakenNamespace(const std::string& name) {
  return name == "std" || name == "tessaform" || IsCGlobalName(name);
}

}  // namespace

bool IsNamespaceName(const std::string& name) {
  if (IsTakenNamespace(name.substr(0, name.find("::")))) return false;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = name.find("::", start);
    const std::string part = name.substr(start, end == std::string::npos ? end : end - start);
    if (part.empty() || StartsWithDigit(part) || MacroSafeIdentifier(part) != part) return false;
    if (end == std::string::npos) return true;
    start = end + 2;
  }
}

Binding MakeBinding(const SampleShape& shape, const std::string& firstSample,
                    const BindingOptions& options) {
  Binding binding = BindingMaker(shape, options).Make();
  const std::string stem = SampleStem(firstSample);
  binding.sampleName = firstSample.substr(firstSample.find_last_of("/\\") + 1);
  binding.fileStem = CapitalisedForm(stem) + "Binding";
  binding.cppNamespace = options.cppNamespace;
  if (binding.cppNamespace.empty()) {
    binding.cppNamespace = stem.empty() ? "binding" : MacroSafeIdentifier(stem);
    if (IsTakenNamespace(binding.cppNamespace)) binding.cppNamespace += "_binding";
    // Not "_" first, as the global namespace reserves such names.
    if (StartsWithDigit(binding.cppNamespace)) binding.cppNamespace.insert(0, "binding_");
  }
  return binding;
}
