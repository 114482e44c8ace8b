// The benchmark's program for the typed binding of sample 1. Every value is
// read and summed, so that no read can be left out; the write is timed here,
// after an untimed read, since the harness's clock would also take the read.
// `many` reads each file of a list in turn, in one process.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "RecordsBinding.h"
#include "sums.h"

namespace {

int ReadAll(const char* path) {
  Sums sums;
  sums.AddDocument(records::Read(path));
  sums.Print("read");
  return 0;
}

int ReadEach(const char* path) {
  Sums sums;
  const records::Export rest = records::ReadEach<records::Record>(
      path, [&sums](const records::Record& record) { sums.Add(record); });
  sums.AddRest(rest);
  sums.Print("stream");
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
    if (argc == 3 && std::strcmp(argv[1], "many") == 0)
      return ReadMany(argv[2], [](const std::string& path) { return records::Read(path); });
  } catch (const std::exception& error) {
    std::fprintf(stderr, "typed: %s\n", error.what());
    return 1;
  }
  std::fprintf(
      stderr,
      "usage: typed read FILE | typed stream FILE | typed write FILE OUTPUT | typed many LIST\n");
  return 2;
}
