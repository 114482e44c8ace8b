#pragma once

// The names that the generated code uses: each a valid C++ identifier,
// unique in its scope, settled in one step once the walk has filled the
// group table, and read by both writers.

#include <string>
#include <string_view>
#include <vector>

#include "model/group_table.h"
#include "model/text_arena.h"

// The texts of fields, lists and entries are held by the GeneratedNames
// that holds them.
struct GeneratedField {
  std::string_view identifier;  // of the struct field
  std::string_view step;        // its XPath step: the member's name, or text() for CDATA
  bool inEveryRecord;           // every record of the sample holds it
};

// A list group: a struct, and a vector filled by Parse().
struct GeneratedList {
  std::string_view typeName;
  std::string_view xpath;              // of its records
  std::vector<GeneratedField> fields;  // in set order; comments take no part
};

// A member of a non-list group: an entry of the enumeration.
struct GeneratedEntry {
  std::string_view identifier;
  std::string_view xpath;
};

struct GeneratedNames {
  std::string parserName;               // as the sample's file name gives it: names the files
  std::string safeParserName;           // the class is "C" + safeParserName
  std::vector<GeneratedList> lists;     // in table order
  std::vector<GeneratedEntry> entries;  // groups in table order, members in set order
  TextArena texts;                      // of lists and entries; moves with them

  // The class reads single values through an enumeration only when there are any.
  bool HasEnumeration() const { return !entries.empty(); }
};

// Makes the type names of the list groups and the entry names of the other
// groups' members, then the identifiers of the generated code from them and
// from the parser name. It only reads the groups, so the same groups always
// give the same names.
GeneratedNames SettleGeneratedNames(const std::vector<LeafGroup>& groups,
                                    const std::string& parserName);
