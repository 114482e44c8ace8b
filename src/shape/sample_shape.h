#pragma once

// The shape of the samples: one entry for each element name (namespace URI
// and local name), with what every occurrence of that name held, wherever
// it occurred and in whichever sample. The children and attributes of each
// name come in an order that the samples' order does not change: one that
// no occurrence contradicts where there is one. What sits inside the markup
// of a mixed element adds nothing to any name.

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>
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
  ValueKinds values;
  std::size_t holders = 0;  // occurrences of the element that had it
};

struct ChildShape {
  std::size_t element;      // index in the shape's elements
  bool repeated = false;    // more than once in some occurrence
  std::size_t holders = 0;  // occurrences of the parent that had it
};

struct ElementShape {
  QName name;
  std::size_t occurrences = 0;
  std::vector<AttributeShape> attributes;
  std::vector<ChildShape> children;  // none inside markup
  ValueKinds wholeText;  // of every occurrence without child elements
  ValueKinds ownText;    // of each such occurrence with text that is not white space only
  std::size_t textHolders = 0;
  // Its content is markup: text that is not white space only beside child elements.
  bool mixed = false;
  bool isStruct() const { return mixed || !attributes.empty() || !children.empty(); }
};

// A namespace declaration of a document element, in document order.
struct NamespaceDeclaration {
  std::string prefix;  // empty for the default namespace
  std::string uri;
};

struct SampleShape {
  std::vector<ElementShape> elements;  // 0: the document element
  // Those of the first sample's document element.
  std::vector<NamespaceDeclaration> declarations;
  // Every prefix that the samples write for each namespace URI.
  std::map<std::string, std::set<std::string>> prefixes;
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
