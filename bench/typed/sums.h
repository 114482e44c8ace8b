// What every reader of sample 1's shape sums and prints: the typed binding's
// driver and the hand-written readers alike, so that the harness can tell
// from one line that they all read the same values.
#pragma once

#include <cstdio>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "RecordsBinding.h"

struct Sums {
  unsigned long long records = 0;
  unsigned long long values = 0;
  unsigned long long bytes = 0;
  long long ids = 0;
  double amounts = 0;

  void Add(const records::Record& record) {
    ++records;
    values += 8;
    bytes += record.name.size() + record.email.size() + record.address.size() +
             record.created.size() + record.status.size() + record.note.size();
    ids += record.id;
    amounts += record.amount;
  }

  // What the document holds beside its records: one of each in the sample,
  // which is no evidence that every document has them.
  void AddRest(const records::Export& document) {
    values += 4;
    if (document.meta) {
      const records::Meta& meta = *document.meta;
      bytes += Length(meta.name) + Length(meta.created) + Length(meta.source);
    }
    ids += document.total.value_or(0);
  }

  void AddDocument(const records::Export& document) {
    if (document.records)
      for (const records::Record& record : document.records->record) Add(record);
    AddRest(document);
  }

  static std::size_t Length(const std::optional<std::string>& text) {
    return text ? text->size() : 0;
  }

  // "MODE: records R, ...": the harness compares what follows the mode.
  void Print(const char* mode) const {
    std::printf("%s: records %llu, values %llu, bytes %llu, ids %lld, amounts %.2f\n", mode,
                records, values, bytes, ids, amounts);
  }
};

// The paths in `list`, one a line, in order.
inline std::vector<std::string> ListedPaths(const char* list) {
  std::ifstream in(list);
  if (!in) throw std::runtime_error(std::string("cannot read ") + list);
  std::vector<std::string> paths;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) paths.push_back(line);
  return paths;
}

// Reads every file that `list` names with `read` (path to records::Export),
// one document at a time, and prints the sums of them all as "many: ...".
template <class Read>
int ReadMany(const char* list, Read read) {
  Sums sums;
  for (const std::string& path : ListedPaths(list)) sums.AddDocument(read(path));
  sums.Print("many");
  return 0;
}

// The whole of a reference reader's main: `NAME read FILE` sums one
// document, `NAME many LIST` every listed one; `read` takes a path to
// records::Export and throws what stops it.
template <class Read>
int RunReader(const char* name, int argc, char* argv[], Read read) {
  try {
    if (argc == 3 && std::string(argv[1]) == "read") {
      Sums sums;
      sums.AddDocument(read(argv[2]));
      sums.Print("read");
      return 0;
    }
    if (argc == 3 && std::string(argv[1]) == "many") return ReadMany(argv[2], read);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", name, error.what());
    return 1;
  }
  std::fprintf(stderr, "usage: %s read FILE | %s many LIST\n", name, name);
  return 2;
}
