#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

// A file the tools are measured on. `small` samples, where start-up weighs,
// get more runs (below); those of one file also get plain `xmllint --noout`
// as a reference, since their target is read against it. A sample of many
// files has their directory for `file`: each tool reads them all in one run.
struct Sample {
  std::string label;
  std::filesystem::path file;
  bool small = false;
  // Many files: the name of each in `file`, in reading order. Names, short
  // enough to be held in their strings: 2,000 paths, each with its parts,
  // grew the harness, and so the floor of every child's peak, by 1.4 MiB.
  std::vector<std::string> files = {};
  std::filesystem::path list = {};  // and the file that lists them, one a line
};

// Start-up dominates the small samples, so one run of them tells little: they
// get this many times the rounds, which costs well under a second.
inline constexpr int kSmallSampleRoundFactor = 10;

// Records in sample 1, and in the cut that callgrind runs on (about 10 MiB).
inline constexpr std::uint64_t kRecordCount = 250000;
inline constexpr std::uint64_t kRecordsCutCount = 25000;

// Sample 5: many small files of sample 1's shape, each of a few records
// (2 to 5 KB).
inline constexpr std::uint64_t kSmallFileCount = 2000;
inline constexpr std::pair<std::uint64_t, std::uint64_t> kSmallFileRecords{5, 11};

// File names the targets look their samples up by.
namespace sample_names {
inline const char kRecords[] = "records.xml";
inline const char kRecordsCut[] = "records25000.xml";
inline const char kSections20k[] = "sections20000.xml";
inline const char kSections40k[] = "sections40000.xml";
inline const char kDeep[] = "deep.xml";
inline const char kConfig[] = "config.xml";
inline const char kSettings[] = "settings.xml";
inline const char kSmallRecords[] = "records-small";  // the directory of sample 5
inline const char kSmallRecordsList[] = "records-small.txt";
}  // namespace sample_names

// Writes each generated sample into `dir` unless a file of its name and size
// is there already, and returns them with the bundled `configXml`, in
// measuring order.
std::vector<Sample> PrepareSamples(const std::filesystem::path& dir,
                                   const std::filesystem::path& configXml);

// Writes sample 5 into `dir`/records-small/, each file unless one of its name
// and size is there already, and the list of their paths beside it.
Sample EnsureSmallFiles(const std::filesystem::path& dir);

// The bytes of a sample's file, or of all its files.
std::uintmax_t SampleBytes(const Sample& sample);

// The paths of a sample's many files, in reading order.
std::vector<std::string> SamplePaths(const Sample& sample);

// Writes into `dir`, unless it is there already, the file `name` holding the
// first `count` records of sample 1 and a total that says so: a cut of the
// same shape, as small as wanted.
std::filesystem::path EnsureRecordsCut(const std::filesystem::path& dir, const std::string& name,
                                       std::uint64_t count);
