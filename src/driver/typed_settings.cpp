/*
 * Checks the typed mode's option values and collects them in BindingOptions, with an empty string
 * standing for success throughout. The fault helpers return only the end of a sentence, such as
 * "has an empty step", and the setters put the option and its value in front through Subject. The
 * path options share PathFault, which tests a path step by step. A value is stored only after its
 * checks pass. ConflictOf compares the collected entries with each other, so it has to run after
 * the settings are in.
 */
#include "driver/typed_settings.h"

#include <libxml/tree.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

struct ValueTypeName {
  std::string_view name;
  ValueType type;
};

// Read in both directions: FindValueType goes from name to type, NameOf from type to name. Names
// match exactly, so "Integer" is refused. A new row also needs its name in kTypeChoice.
constexpr ValueTypeName kValueTypeNames[] = {{"string", ValueType::kString},
                                             {"integer", ValueType::kInt64},
                                             {"decimal", ValueType::kDouble},
                                             {"boolean", ValueType::kBool}};

constexpr std::string_view kTypeChoice = "TYPE is string, integer, decimal or boolean";

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool IsBaseNameCharacter(char c) {
  return IsAsciiLetter(c) || IsAsciiDigit(c) || c == '-' || c == '_' || c == '.';
}

// The option and its value as the refusal begins; an empty value shows as "".
std::string Subject(std::string_view option, const std::string& value) {
  return std::string(option) + " " + (value.empty() ? "\"\"" : value);
}

// A byte as the line shows it: printable ASCII quoted, anything else named.
std::string Shown(char c) {
  if (c == ' ') return "a space";
  // Where char is signed, bytes above 0x7f are negative and fail the first test; where it is
  // unsigned they fail the second. Either way they reach the last return, as control characters
  // do.
  if (c > ' ' && c < '\x7f') return std::string("'") + c + "'";
  return "a character beyond printable ASCII";
}

// The base name becomes file names and a namespace, so it keeps to the
// characters that are safe in both.
std::string BaseNameFault(const std::string& name) {
  // The empty test comes first because front() needs at least one character.
  if (name.empty() || !IsAsciiLetter(name.front())) return "does not start with an ASCII letter";
  const auto bad = std::find_if_not(name.begin(), name.end(), IsBaseNameCharacter);
  if (bad == name.end()) return "";
  return "holds " + Shown(*bad) +
         ": a base name names files and a namespace, so it takes ASCII letters, digits, -, _ "
         "and . only";
}

// Gives one piece more than there are separators and keeps empty ones: "a//b" split at "/" gives
// "a", "" and "b", and an empty text gives one empty piece. The separator must not be empty, or
// the loop would not advance.
std::vector<std::string> Split(const std::string& text, std::string_view separator) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find(separator, start)) != std::string::npos;
       start = end + separator.size()) {
    pieces.push_back(text.substr(start, end - start));
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// Why `step`, the attribute's '@' taken off, is not a local name.
std::string LocalNameFault(const std::string& step, const std::string& name) {
  // Tested before the NCName check, which refuses a colon too but could not name the prefix as the
  // reason.
  if (name.find(':') != std::string::npos)
    return "has the step " + step + ", with a prefix: a path takes local names";
  // libxml2 returns 0 for a valid name; the second argument 0 allows no blanks around it.
  if (xmlValidateNCName(reinterpret_cast<const xmlChar*>(name.c_str()), 0) != 0)
    return "has the step " + step + ", which is no XML name";
  return "";
}

// Why `path` does not name an element from the document element down, or
// with `attributes`, an attribute as its last step; "" when it does.
std::string PathFault(const std::string& path, bool attributes) {
  if (path.empty() || path.front() != '/')
    return "does not start with /: a path goes from the document element down, as "
           "/orders/order/@id";
  // Without its leading slash "/orders/order/@id" splits into "orders", "order" and "@id". The
  // path "/" leaves one empty step and is refused below.
  const std::vector<std::string> steps = Split(path.substr(1), "/");
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::string& step = steps[i];
    if (step.empty()) return "has an empty step";
    const bool attribute = step.front() == '@';
    if (attribute && !attributes) return "names an attribute, which holds one value";
    if (attribute && i + 1 < steps.size())
      return "has the attribute " + step + " before its end: only the last step may be one";
    // Caught here because without its '@' the step would reach LocalNameFault as an empty name.
    if (step == "@") return "has the step @, which names no attribute";
    const std::string fault = LocalNameFault(step, attribute ? step.substr(1) : step);
    if (!fault.empty()) return fault;
  }
  return "";
}

// Stores the path as given, leading slash included, and keeps repeats.
std::string AddPath(std::vector<std::string>& paths, std::string_view option,
                    const std::string& path, bool attributes) {
  const std::string fault = PathFault(path, attributes);
  if (!fault.empty()) return Subject(option, path) + " " + fault;
  paths.push_back(path);
  return "";
}

// The result points into the constant table, so it stays valid; null means an unknown name.
const ValueTypeName* FindValueType(std::string_view name) {
  for (const ValueTypeName& type : kValueTypeNames) {
    if (type.name == name) return &type;
  }
  return nullptr;
}

std::string_view NameOf(ValueType type) {
  for (const ValueTypeName& named : kValueTypeNames) {
    if (named.type == type) return named.name;
  }
  return "";
}

}  // namespace

std::string SetBaseName(BindingOptions& options, const std::string& name) {
  const std::string fault = BaseNameFault(name);
  if (!fault.empty()) return Subject("--name", name) + " " + fault;
  options.baseName = name;
  return "";
}

// An empty name leaves the namespace to the base name.
std::string SetNamespace(BindingOptions& options, const std::string& name) {
  const std::string fault = name.empty() ? "" : NamespaceNameFault(name);
  if (!fault.empty()) return Subject("--namespace", name) + " " + fault;
  options.cppNamespace = name;
  return "";
}

std::string AddList(BindingOptions& options, const std::string& path) {
  return AddPath(options.lists, "--list", path, false);
}

std::string AddOptional(BindingOptions& options, const std::string& path) {
  return AddPath(options.optionals, "--optional", path, true);
}

std::string AddRequired(BindingOptions& options, const std::string& path) {
  return AddPath(options.requireds, "--required", path, true);
}

// The last '=' ends the path, so that a path holding one is told as a bad step.
std::string AddType(BindingOptions& options, const std::string& argument) {
  const std::size_t equals = argument.rfind('=');
  if (equals == std::string::npos)
    return Subject("--type", argument) +
           " has no =TYPE after its path: " + std::string(kTypeChoice);
  const std::string path = argument.substr(0, equals);
  // For "/a/b=c=integer" the path is "/a/b=c", and its step "b=c" is refused as no XML name.
  const std::string fault = PathFault(path, true);
  if (!fault.empty()) return Subject("--type", argument) + " " + fault;
  const std::string typeName = argument.substr(equals + 1);
  const ValueTypeName* type = FindValueType(typeName);
  if (!type)
    return Subject("--type", argument) + " " +
           (typeName.empty() ? "names no type after ="
                             : "has the type " + typeName + ", which tessaform does not know") +
           ": " + std::string(kTypeChoice);
  // A path given twice is added twice; ConflictOf decides whether the two agree.
  options.types.push_back({path, type->type});
  return "";
}

std::string ConflictOf(const BindingOptions& options) {
  for (const std::string& path : options.optionals) {
    if (std::find(options.requireds.begin(), options.requireds.end(), path) !=
        options.requireds.end())
      return path + " is given both --optional and --required";
  }
  for (auto a = options.types.begin(); a != options.types.end(); ++a) {
    // Starting after `a` compares each pair once. Repeating "/a/b=integer" passes, while adding
    // "/a/b=string" to it is a conflict, told with the types in the order given.
    for (auto b = a + 1; b != options.types.end(); ++b) {
      if (a->path == b->path && a->type != b->type)
        return "--type gives " + a->path + " two types, " + std::string(NameOf(a->type)) + " and " +
               std::string(NameOf(b->type));
    }
  }
  return "";
}
