#pragma once

// The typed binding of a sample shape: the structs, their fields and every
// name the generated code uses, settled in one step. Identifiers are valid
// and unique in their scope; XML names are kept exactly for reading and
// writing.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "shape/sample_shape.h"

struct BoundField {
  enum class Kind { kAttribute, kElement, kText, kMarkup };
  BoundField(Kind kind, QName name) : kind(kind), name(std::move(name)) {}

  Kind kind;
  QName name;           // of an attribute or element
  std::string written;  // as the writer writes it: "prefix:local" or "local"
  std::string member;   // the C++ identifier
  bool optional = false;
  bool repeated = false;
  ValueType valueType = ValueType::kString;
  int type = -1;  // of a child element that is a struct, in Binding::types
};

// The member of every struct that keeps what its fields do not: the order
// of its children, unknown content, namespaces and layout as read. The
// runtime's tables reach it by this name (tessaform_binding.h).
constexpr char kKeptMember[] = "tessaform_kept";

struct BoundType {
  std::string name;  // the C++ identifier
  QName element;
  std::string written;
  std::vector<BoundField> fields;  // attributes, child elements, then text or markup
  std::vector<std::string> path;   // the shortest from the document element, by local names
};

struct Binding {
  std::string sampleName;        // the first sample's file name, and how many more
  std::string fileStem;          // the generated files are fileStem + ".h" and ".cpp"
  std::string cppNamespace;      // may hold "::"
  std::vector<BoundType> types;  // each after the types it holds but by vector
  std::size_t root = 0;
  std::vector<NamespaceDeclaration> rootDeclarations;
  // The types that some vector holds, in type order: ReadEach<Record> hands
  // over their records one at a time.
  std::vector<std::size_t> recordTypes;
};

// A field's value type as the command line sets it: --type PATH=TYPE.
struct TypeSetting {
  std::string path;
  ValueType type;
};

// Paths name elements by local names from the document element down, such
// as /orders/order/amount, and attributes as /orders/order/@id; a path
// applies to the field of the element's type wherever that type occurs.
struct BindingOptions {
  std::string baseName;                // the files' stem and default namespace; empty: the samples'
  std::string cppNamespace;            // empty: from the base name
  std::vector<std::string> lists;      // elements that are vectors
  std::vector<std::string> optionals;  // elements or attributes that are std::optional
  std::vector<std::string> requireds;  // elements or attributes that must be there
  std::vector<TypeSetting> types;
  bool stringsOnly = false;
};

// An option that the samples contradict, or that names nothing in them.
struct OptionFailure {
  std::string message;
};

// The binding of the shape read from the samples named, in name order: the
// first gives the base name when the options give none. Throws
// OptionFailure.
Binding MakeBinding(const SampleShape& shape, const std::vector<std::string>& sampleNames,
                    const BindingOptions& options);

// Whether `name` can be a C++ namespace, nested with "::" or not.
bool IsNamespaceName(const std::string& name);
// Why IsNamespaceName refuses `name`, in the words of a refusal
// ("holds the name 2nd, which starts with a digit"), or "".
std::string NamespaceNameFault(const std::string& name);
