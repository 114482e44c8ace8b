#include "support/random_family.h"

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <tuple>

namespace {

struct XmlName {
  std::string uri;  // empty for no namespace
  std::string local;
  bool operator<(const XmlName& other) const {
    return std::tie(uri, local) < std::tie(other.uri, other.local);
  }
};

enum class ValueKind { kBool, kInteger, kDouble, kString };

struct AttributeDecl {
  XmlName name;
  ValueKind kind;
  bool always;
};

// What an element may hold: each document draws its occurrences from it.
struct ElementDecl {
  XmlName name;
  std::vector<AttributeDecl> attributes;
  std::vector<ElementDecl> children;
  ValueKind kind = ValueKind::kString;  // of its text
  bool mixed = false;                   // text between its child elements
  bool repeated = false;
  bool always = true;
};

const char kXmlUri[] = "http://www.w3.org/XML/1998/namespace";

// A family takes the plain names and some of the hazard classes, so that
// one fault does not hide all others.
const std::vector<std::string> kPlainNames = {"item", "items", "entry", "value", "id", "name",
                                              "a-b",  "a.b",   "x1",    "k",     "v",  "doc"};
const std::vector<std::vector<std::string>> kHazardNames = {
    {"class", "int", "new", "and", "register", "operator", "namespace", "bool", "template"},
    {"EOF", "ERANGE", "SIZE_MAX", "EINVAL", "NULL", "assert", "errno", "stdin", "INT64_MAX"},
    {"text", "markup", "std", "Read", "Write", "ReadString", "WriteString", "document",
     "tessaform"},
    {"Item", "Entry", "Doc", "Value"},  // the struct names of plain names
    {"\xC3\xA9t\xC3\xA9", "na\xC3\xAFve", "\xE6\x97\xA5\xE6\x9C\xAC", "\xC3\x89t\xC3\xA9"},
};
const std::vector<std::string> kPlainUris = {"urn:x", "urn:y", "http://example.org/z"};
// libxml2 refuses the last three, and so must the generator.
const std::vector<std::string> kHazardUris = {"urn:a?\?=b",     "urn:q?\?!",       "urn:it's",
                                              "urn:\"quoted\"", "urn:back\\slash", "urn:\xC3\xA9"};
const std::vector<std::string> kPrefixes = {"a", "b", "p", "q", "ns1", "\xC3\xA4"};

const std::vector<std::string> kBooleans = {"true", "false"};
const std::vector<std::string> kIntegers = {
    "0", "1", "-5", "42", "9223372036854775807", "-9223372036854775808"};
const std::vector<std::string> kDoubles = {
    "0.5", "-2.50", "1E+20", "+1.25", "5e-324", "1.7976931348623157e+308", ".1"};
// As written in a document, good in text and in attribute values alike.
const std::vector<std::string> kStrings = {"00.5",
                                           "-007",
                                           "1e400",
                                           "&amp;",
                                           "&lt;",
                                           "&quot;x&apos;",
                                           "\xC3\xA9t\xC3\xA9",
                                           "&#13;",
                                           "a&#13;b",
                                           "&#10;",
                                           "&#9;x",
                                           " pad ",
                                           "",
                                           "007",
                                           "12345678901234567890",
                                           "+inf",
                                           "TRUE",
                                           "x y",
                                           "]]&gt;",
                                           "\\ and ?\?=",
                                           "&#x1F600;",
                                           "nan",
                                           "0x1A",
                                           "1,5",
                                           "true "};
const std::vector<std::string> kTextOnlyStrings = {
    "<![CDATA[a<b]]>", "a<!--c-->b", "x<?pi d?>y", "\"'>", "  ", "\n", "line\r\nend", "&t;"};
const std::vector<std::string> kAttributeOnlyStrings = {"tab\there", "new\nline"};
const std::vector<std::string> kMixedPieces = {"one ",  " two", "&amp; x",        "\xC3\xA9",
                                               "&#13;", " ",    "<![CDATA[<c>]]>"};

// Namespaces in scope while a document is written.
struct Scope {
  std::map<std::string, std::string> prefixes;
  std::string defaultUri;
  std::set<std::string> declaredHere;  // on the element being written; "" for the default
};

std::string Escaped(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '"')
      out += "&quot;";
    else if (c == '&')
      out += "&amp;";
    else if (c == '<')
      out += "&lt;";
    else
      out += c;
  }
  return out;
}

std::string Declaration(const std::string& prefix, const std::string& uri) {
  return (prefix.empty() ? " xmlns" : " xmlns:" + prefix) + "=\"" + Escaped(uri) + "\"";
}

class FamilyMaker {
 public:
  explicit FamilyMaker(unsigned seed) : random_(seed) {}

  Family Make(const std::string& name) {
    ChooseVocabulary();
    const ElementDecl root = RandomRoot();
    Family family{name, {}, Chance(0.1), {}};
    if (Chance(0.15)) family.lists.push_back(Pick(PathsBelow(root, "")));
    const int count = Chance(0.2) ? 1 + Below(10) : 1 + Below(4);
    for (int i = 0; i < count; ++i) family.samples.push_back(Document(root));
    return family;
  }

 private:
  int Below(int n) { return static_cast<int>(random_() % static_cast<unsigned>(n)); }
  bool Chance(double p) { return random_() % 1000 < p * 1000; }
  template <class T>
  const T& Pick(const std::vector<T>& from) {
    return from[static_cast<std::size_t>(Below(static_cast<int>(from.size())))];
  }

  void ChooseVocabulary() {
    names_ = kPlainNames;
    for (const std::vector<std::string>& hazard : kHazardNames) {
      if (Chance(0.3)) names_.insert(names_.end(), hazard.begin(), hazard.end());
    }
    uris_ = {""};
    if (Chance(0.6)) uris_.push_back(Pick(kPlainUris));
    if (Chance(0.3)) uris_.push_back(Pick(kPlainUris));
    if (Chance(0.25)) uris_.push_back(Pick(kHazardUris));
  }

  XmlName FreshName(std::set<XmlName>& taken, bool attribute) {
    for (;;) {
      XmlName name{Pick(uris_), Pick(names_)};
      if (attribute && Chance(0.6)) name.uri = "";
      if (attribute && Chance(0.05)) name = {kXmlUri, Chance(0.5) ? "lang" : "space-x"};
      if (taken.insert(name).second) return name;
    }
  }

  ValueKind RandomKind() { return static_cast<ValueKind>(Below(4)); }

  void AddAttributes(ElementDecl& element) {
    std::set<XmlName> taken;
    const int count = Chance(0.5) ? 0 : 1 + Below(3);
    for (int i = 0; i < count; ++i)
      element.attributes.push_back({FreshName(taken, true), RandomKind(), Chance(0.6)});
  }

  void AddChildren(ElementDecl& element, int depth, int count) {
    std::set<XmlName> taken;
    for (int i = 0; i < count; ++i) element.children.push_back(RandomElement(depth, taken));
  }

  ElementDecl RandomElement(int depth, std::set<XmlName>& siblings) {
    ElementDecl element;
    element.name = FreshName(siblings, false);
    element.kind = RandomKind();
    element.repeated = Chance(0.3);
    element.always = Chance(0.6);
    AddAttributes(element);
    if (depth > 0 && Chance(0.4)) {
      AddChildren(element, depth - 1, 1 + Below(3));
      element.mixed = Chance(0.2);
    }
    return element;
  }

  ElementDecl RandomRoot() {
    std::set<XmlName> none;
    ElementDecl root = RandomElement(0, none);
    root.children.clear();
    AddChildren(root, 2, 1 + Below(4));
    root.mixed = Chance(0.1);
    return root;
  }

  static std::vector<std::string> PathsBelow(const ElementDecl& element, const std::string& path) {
    std::vector<std::string> paths;
    for (const ElementDecl& child : element.children) {
      const std::string below = path + "/" + element.name.local;
      paths.push_back(below + "/" + child.name.local);
      const std::vector<std::string> deeper = PathsBelow(child, below);
      paths.insert(paths.end(), deeper.begin(), deeper.end());
    }
    return paths;
  }

  std::string Value(ValueKind kind, bool attribute) {
    if (Chance(0.1)) kind = RandomKind();
    switch (kind) {
      case ValueKind::kBool:
        return Pick(kBooleans);
      case ValueKind::kInteger:
        return Pick(kIntegers);
      case ValueKind::kDouble:
        return Pick(kDoubles);
      case ValueKind::kString:
        break;
    }
    if (Chance(0.2)) return attribute ? Pick(kAttributeOnlyStrings) : Pick(kTextOnlyStrings);
    return Pick(kStrings);
  }

  std::string Document(const ElementDecl& root) {
    Scope scope;
    std::string declarations = RootDeclarations(scope, !root.name.uri.empty());
    const std::string body = Occurrence(root, scope, declarations);
    std::string prolog = Chance(0.5) ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" : "";
    if (Chance(0.1)) prolog += "<!--before--><?pi x?>\n";
    if (body.find("&t;") != std::string::npos)
      prolog += "<!DOCTYPE r [<!ENTITY t \"ent&#38;#233;\">]>\n";
    return prolog + body + "\n";
  }

  std::string Declare(Scope& scope, const std::string& prefix, const std::string& uri) {
    scope.declaredHere.insert(prefix);
    if (prefix.empty())
      scope.defaultUri = uri;
    else
      scope.prefixes[prefix] = uri;
    return Declaration(prefix, uri);
  }

  // Some URIs under one prefix or two, and a default namespace unless the
  // document element has none.
  std::string RootDeclarations(Scope& scope, bool rootHasUri) {
    std::string declarations;
    for (std::size_t i = 1; i < uris_.size(); ++i) {
      for (int times = Chance(0.5) ? 1 + Chance(0.3) : 0; times > 0; --times) {
        const std::string& prefix = Pick(kPrefixes);
        if (!scope.declaredHere.count(prefix)) declarations += Declare(scope, prefix, uris_[i]);
      }
    }
    if (rootHasUri && uris_.size() > 1 && Chance(0.3))
      declarations +=
          Declare(scope, "",
                  uris_[1 + static_cast<std::size_t>(Below(static_cast<int>(uris_.size()) - 1))]);
    return declarations;
  }

  std::string FreePrefix(const Scope& scope, const std::set<std::string>& used) {
    std::string prefix = Pick(kPrefixes);
    for (int n = 0; used.count(prefix) || scope.declaredHere.count(prefix); ++n)
      prefix = "n" + std::to_string(n);
    return prefix;
  }

  std::vector<std::string> PrefixesOf(const Scope& scope, const std::string& uri) {
    std::vector<std::string> prefixes;
    for (const auto& [prefix, bound] : scope.prefixes)
      if (bound == uri) prefixes.push_back(prefix);
    return prefixes;
  }

  // The element's name as written, declaring what it needs on itself.
  std::string ElementName(const XmlName& name, Scope& scope, std::string& declarations) {
    if (name.uri.empty()) {
      if (!scope.defaultUri.empty()) declarations += Declare(scope, "", "");
      return name.local;
    }
    const std::vector<std::string> prefixes = PrefixesOf(scope, name.uri);
    if (scope.defaultUri == name.uri && Chance(0.6)) return name.local;
    if (!prefixes.empty() && Chance(0.7)) return Pick(prefixes) + ":" + name.local;
    if (Chance(0.5) && !scope.declaredHere.count("")) {
      declarations += Declare(scope, "", name.uri);
      return name.local;
    }
    const std::string prefix = FreePrefix(scope, {});
    declarations += Declare(scope, prefix, name.uri);
    return prefix + ":" + name.local;
  }

  // An attribute's prefix never rebinds one that the element or an
  // attribute before it uses.
  std::string AttributeName(const XmlName& name, Scope& scope, std::string& declarations,
                            std::set<std::string>& used) {
    if (name.uri.empty()) return name.local;
    if (name.uri == kXmlUri) return "xml:" + name.local;
    std::vector<std::string> prefixes = PrefixesOf(scope, name.uri);
    if (!prefixes.empty() && Chance(0.7)) {
      used.insert(prefixes.front());
      return prefixes.front() + ":" + name.local;
    }
    const std::string prefix = FreePrefix(scope, used);
    used.insert(prefix);
    declarations += Declare(scope, prefix, name.uri);
    return prefix + ":" + name.local;
  }

  std::string StartTag(const ElementDecl& element, Scope& scope, std::string declarations,
                       std::string& written) {
    written = ElementName(element.name, scope, declarations);
    const std::size_t colon = written.find(':');
    std::set<std::string> used;
    if (colon != std::string::npos) used.insert(written.substr(0, colon));
    std::string attributes;
    for (const AttributeDecl& attribute : element.attributes) {
      if (!attribute.always && !Chance(0.6)) continue;
      attributes += " " + AttributeName(attribute.name, scope, declarations, used) + "=\"" +
                    Value(attribute.kind, true) + "\"";
    }
    return "<" + written + declarations + attributes;
  }

  std::vector<const ElementDecl*> ChildOccurrences(const ElementDecl& element) {
    std::vector<const ElementDecl*> children;
    for (const ElementDecl& child : element.children) {
      int count = child.always ? 1 : Chance(0.6);
      if (child.repeated) count = Below(3) + (child.always ? 1 : 0);
      for (int i = 0; i < count; ++i) children.push_back(&child);
    }
    if (Chance(0.2)) std::shuffle(children.begin(), children.end(), random_);
    return children;
  }

  std::string Between(const ElementDecl& element) {
    if (element.mixed) return Chance(0.7) ? Pick(kMixedPieces) : "";
    if (Chance(0.1)) return "<!--c-->";
    return Chance(0.5) ? "\n  " : "";
  }

  std::string Content(const ElementDecl& element, const Scope& scope) {
    const bool children = !element.children.empty() && !Chance(0.08);
    if (!children) {
      if (!element.attributes.empty() && Chance(0.5)) return "";
      return Value(element.kind, false);
    }
    Scope inner = scope;
    inner.declaredHere.clear();
    std::string content;
    for (const ElementDecl* child : ChildOccurrences(element))
      content += Between(element) + Occurrence(*child, inner, "");
    return content + Between(element);
  }

  std::string Occurrence(const ElementDecl& element, Scope scope, const std::string& declarations) {
    std::string written;
    const std::string start = StartTag(element, scope, declarations, written);
    const std::string content = Content(element, scope);
    if (content.empty() && Chance(0.5)) return start + "/>";
    return start + ">" + content + "</" + written + ">";
  }

  std::mt19937 random_;
  std::vector<std::string> names_;
  std::vector<std::string> uris_;
};

}  // namespace

Family MakeRandomFamily(unsigned seed) {
  return FamilyMaker(seed).Make("f" + std::to_string(seed));
}
