#pragma once

#include <filesystem>
#include <string>
#include <vector>

// What a generated header offers a reader: the class, its lists (the
// accessor, the record type and its fields) and its enumeration entries.
struct ParserShape {
  struct List {
    std::string accessor;  // GetRecord
    std::string type;      // Record
    std::vector<std::string> fields;
  };
  std::string className;
  std::vector<List> lists;
  std::vector<std::string> entries;
};

// Reads the shape from the text of a generated header; throws when the text
// holds no class, or a list whose record type it does not define.
ParserShape ReadParserShape(const std::string& header);

// A program that runs Parse() on the file in argv[1], reads every value of
// every record and every entry, and prints one line of counts.
std::string DriverSource(const ParserShape& shape, const std::string& headerName);

// Generates the parser of `sample` with `tessaform`, in `dir`, writes its
// driver and builds both in `dir`/build against the runtime of the build tree
// that `tessaform` belongs to. Returns the program; throws when a step fails.
std::filesystem::path BuildParser(const std::filesystem::path& sample,
                                  const std::filesystem::path& tessaform,
                                  const std::filesystem::path& dir);
