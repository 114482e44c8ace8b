#pragma once

// The names that the generated code uses, settled once the type and entry
// names are made: each a valid C++ identifier, unique in its scope, read by
// both writers.

#include <cstdint>
#include <string>
#include <vector>

struct GeneratedMember {
  const std::string* name;  // as the document writes it, in the group's members
  std::string identifier;   // the struct field of a list, the entry of a value
  std::string step;         // its XPath step: the name, or text() for CDATA
  bool inEveryRecord;       // of a list: every record of the sample holds it
};

struct GeneratedGroup {
  bool isList = false;
  std::string typeName;                  // of a list group
  std::vector<GeneratedMember> members;  // in set order; comments take no part
};

struct GeneratedNames {
  std::string parserName;              // of the class "C" + parserName
  std::vector<GeneratedGroup> groups;  // by group index
  bool hasEntries = false;             // the enumeration and its table exist
};

extern GeneratedNames g_generatedNames;

// Makes the type names of the list groups and the entry names of the other
// groups' members, in the order the header writes them, then settles
// g_generatedNames from them and from the file's parser name.
void SettleGeneratedNames(const std::string& parserName);
