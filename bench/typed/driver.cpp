// The benchmark's program for the typed binding of sample 1. Every value is
// read and summed, so that no read can be left out; the write is timed here,
// after an untimed read, since the harness's clock would also take the read.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "RecordsBinding.h"

namespace {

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

  static std::size_t Length(const std::optional<std::string>& text) {
    return text ? text->size() : 0;
  }

  void Print(const char* mode) const {
    std::printf("%s: records %llu, values %llu, bytes %llu, ids %lld, amounts %.2f", mode, records,
                values, bytes, ids, amounts);
  }
};

int ReadAll(const char* path) {
  const records::Export document = records::Read(path);
  Sums sums;
  if (document.records)
    for (const records::Record& record : document.records->record) sums.Add(record);
  sums.AddRest(document);
  sums.Print("read");
  std::printf("\n");
  return 0;
}

int ReadEach(const char* path) {
  Sums sums;
  const records::Export rest = records::ReadEach<records::Record>(
      path, [&sums](const records::Record& record) { sums.Add(record); });
  sums.AddRest(rest);
  sums.Print("stream");
  std::printf("\n");
  return 0;
}

// Prints the write's own time as "write seconds S", which the harness reads.
int WriteAfterRead(const char* path, const char* output) {
  const records::Export document = records::Read(path);
  const auto start = std::chrono::steady_clock::now();
  records::Write(document, output);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  std::printf("write seconds %.6f, records %zu, bytes written %ju\n", took.count(),
              document.records ? document.records->record.size() : 0,
              static_cast<std::uintmax_t>(std::filesystem::file_size(output)));
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  try {
    if (argc == 3 && std::strcmp(argv[1], "read") == 0) return ReadAll(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "stream") == 0) return ReadEach(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "write") == 0) return WriteAfterRead(argv[2], argv[3]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "typed: %s\n", error.what());
    return 1;
  }
  std::fprintf(stderr, "usage: typed read FILE | typed stream FILE | typed write FILE OUTPUT\n");
  return 2;
}
