#pragma once

// The shape of the samples: every element path with what each occurrence of
// it held, read from the samples one after another. Nothing in it depends on
// the order of the samples but the order in which fields were first seen.

#include <cstddef>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "shape/value_kinds.h"

// A name as XML means it: namespace URI and local name.
struct QName {
  std::string uri;  // empty for no namespace
  std::string local;
  bool operator<(const QName& other) const {
    return std::tie(uri, local) < std::tie(other.uri, other.local);
  }
  bool operator==(const QName& other) const { return uri == other.uri && local == other.local; }
};

struct AttributeShape {
  QName name;
  std::string prefix;  // as first written
  ValueKinds values;
  std::size_t holders = 0;  // occurrences of the element that had it
};

struct ChildShape {
  std::size_t element;      // index in the shape's elements
  bool recursive = false;   // the element is an ancestor's own
  bool repeated = false;    // more than once in some occurrence
  std::size_t holders = 0;  // occurrences of the parent that had it
};

struct ElementShape {
  QName name;
  std::string prefix;             // as first written
  std::vector<std::string> path;  // local names from the document element down
  std::size_t occurrences = 0;
  std::vector<AttributeShape> attributes;  // in the order first seen
  std::vector<ChildShape> children;        // in the order first seen
  ValueKinds wholeText;                    // of every occurrence without child elements
  ValueKinds ownText;  // of each occurrence with text that is not white space only
  std::size_t textHolders = 0;
  bool mixed = false;  // text that is not white space only beside child elements
  bool isStruct() const { return !attributes.empty() || !children.empty(); }
};

// A namespace declaration of the first sample, in document order.
struct NamespaceDeclaration {
  std::string prefix;  // empty for the default namespace
  std::string uri;
};

struct SampleShape {
  std::vector<ElementShape> elements;  // 0: the document element
  std::vector<NamespaceDeclaration> declarations;
};

// Where a sample could not be read.
struct SampleFailure {
  std::string file;
  int line = 0;
  std::string message;
};

// A sample as the command line names it, with its contents in memory, or
// read from the file of that name when it has none.
struct TypedSample {
  std::string name;
  std::optional<std::string> contents;
};

// Reads each sample into one shape. Throws SampleFailure, naming the
// sample, when a sample cannot be read or is not well-formed, or when its
// document element is not the first sample's.
SampleShape ReadSampleShapes(const std::vector<TypedSample>& samples);
