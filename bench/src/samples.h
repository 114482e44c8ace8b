#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// A file the tools are measured on. `small` samples also get plain
// `xmllint --noout` as a reference, since their target is read against it.
struct Sample {
  std::string label;
  std::filesystem::path file;
  bool small = false;
};

// Start-up dominates the small samples, so one run of them tells little: they
// get this many times the rounds, which costs well under a second.
inline constexpr int kSmallSampleRoundFactor = 10;

// Records in sample 1, and in the cut that callgrind runs on (about 10 MiB).
inline constexpr std::uint64_t kRecordCount = 250000;
inline constexpr std::uint64_t kRecordsCutCount = 25000;

// File names the targets look their samples up by.
namespace sample_names {
inline const char kRecords[] = "records.xml";
inline const char kRecordsCut[] = "records25000.xml";
inline const char kSections20k[] = "sections20000.xml";
inline const char kSections40k[] = "sections40000.xml";
inline const char kDeep[] = "deep.xml";
inline const char kConfig[] = "config.xml";
inline const char kSettings[] = "settings.xml";
}  // namespace sample_names

// Writes each generated sample into `dir` unless a file of its name and size
// is there already, and returns them with the bundled `configXml`, in
// measuring order.
std::vector<Sample> PrepareSamples(const std::filesystem::path& dir,
                                   const std::filesystem::path& configXml);

// Writes into `dir`, unless it is there already, the file `name` holding the
// first `count` records of sample 1 and a total that says so: a cut of the
// same shape, as small as wanted.
std::filesystem::path EnsureRecordsCut(const std::filesystem::path& dir, const std::string& name,
                                       std::uint64_t count);
