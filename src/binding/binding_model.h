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

struct BoundType {
  std::string name;  // the C++ identifier
  QName element;
  std::string written;
  std::vector<BoundField> fields;  // attributes, child elements, then text or markup
  std::vector<std::string> path;   // of its first element, by local names
};

// A list whose records a streaming read hands over one at a time.
struct BoundStream {
  std::string function;      // such as ReadEachOrder, which reads a file
  std::string textFunction;  // such as ReadEachOrderString
  std::size_t holder;    // the type that holds the list
  std::size_t field;     // its position in the holder's fields
};

struct Binding {
  std::string sampleName;        // the first sample's file name
  std::string fileStem;          // the generated files are fileStem + ".h" and ".cpp"
  std::string cppNamespace;      // may hold "::"
  std::vector<BoundType> types;  // each after the types it holds but by vector
  std::size_t root = 0;
  std::vector<NamespaceDeclaration> rootDeclarations;
  std::vector<BoundStream> streams;
};

struct BindingOptions {
  std::string cppNamespace;        // empty: the first sample's stem
  std::vector<std::string> lists;  // paths such as /a/b/c of elements that are vectors
  bool stringsOnly = false;
};

// The binding of the shape read from the samples, the first at `firstSample`.
Binding MakeBinding(const SampleShape& shape, const std::string& firstSample,
                    const BindingOptions& options);

// Whether `name` can be a C++ namespace, nested with "::" or not.
bool IsNamespaceName(const std::string& name);
