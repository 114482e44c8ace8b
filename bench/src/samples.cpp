/*
 * Produces the XML inputs of the benchmark in a directory and returns descriptions of them,
 * reusing what an earlier run left there. Each kind of sample is a function that streams text into
 * a sink, drawing its variable content from a generator with a fixed seed. EnsureSample first runs
 * that function against a sink without a file to learn the expected size, and runs it again into a
 * temporary file only when the file on disk doesn't match. A writer must therefore give the same
 * output on every call. The sample of many small files follows the same path file by file, and its
 * list of paths comes last because it is built from the collected names.
 */
#include "samples.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

namespace {

// A fixed generator keeps every sample byte-identical from run to run.
class Lcg {
 public:
  explicit Lcg(std::uint64_t seed) : state_(seed) {}

  // Returns a value from 0 to bound - 1, so bound must not be 0. The state wraps modulo 2^64; the
  // low bits of such a generator repeat in short cycles, so the result is taken from the top 31.
  std::uint32_t Below(std::uint32_t bound) {
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<std::uint32_t>(state_ >> 33) % bound;
  }

  // Both lengths are inclusive: Word(3, 8) adds Below(6), 0 to 5, to 3. The length is drawn first
  // and then one value per letter, so a change to either range shifts all that the same generator
  // yields afterwards.
  std::string Word(std::uint32_t minLength, std::uint32_t maxLength) {
    std::string word(minLength + Below(maxLength - minLength + 1), 'a');
    for (char& letter : word) letter = static_cast<char>('a' + Below(26));
    return word;
  }

  // minLength must be at least 1, since the first letter is replaced by its capital.
  std::string Name(std::uint32_t minLength, std::uint32_t maxLength) {
    std::string name = Word(minLength, maxLength);
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
  }

 private:
  std::uint64_t state_;
};

// Counts what it is given, and writes it too when it has a file: the counting
// pass tells whether a sample on disk is already the one we would write.
class TextSink {
 public:
  explicit TextSink(std::FILE* file) : file_(file) {}

  TextSink& operator<<(std::string_view text) {
    bytes_ += text.size();
    if (file_) std::fwrite(text.data(), 1, text.size(), file_);
    return *this;
  }

  // Goes through the text overload so that digits are counted and written in one place; 405 adds
  // three bytes.
  TextSink& operator<<(std::uint64_t number) { return *this << std::to_string(number); }

  std::uintmax_t Bytes() const { return bytes_; }

 private:
  // Borrowed: WriteSample opens and closes it. Null makes the sink count only.
  std::FILE* file_;
  std::uintmax_t bytes_ = 0;
};

using SampleWriter = std::function<void(TextSink&)>;

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The value goes out without XML escaping, so callers must pass text free of "<" and "&". The
// words, numbers and fixed strings used here meet that.
void Leaf(TextSink& out, std::string_view indent, std::string_view name, std::string_view value) {
  out << indent << "<" << name << ">" << value << "</" << name << ">\n";
}

std::string Timestamp(Lcg& random) {
  char text[32];
  // Days stop at 28 so that the date exists in every month, February included.
  std::snprintf(text, sizeof text, "2023-%02u-%02uT%02u:%02u:%02uZ", 1 + random.Below(12),
                1 + random.Below(28), random.Below(24), random.Below(60), random.Below(60));
  return text;
}

std::string Amount(Lcg& random) {
  // The fraction is drawn from 10 to 99, which gives two decimals without padding: 7 and 5 become
  // "7.15".
  return std::to_string(random.Below(100000)) + "." + std::to_string(10 + random.Below(90));
}

std::string Sentence(Lcg& random, std::uint32_t minWords, std::uint32_t maxWords) {
  std::string sentence = random.Name(3, 10);
  // The capitalised first word counts towards the total, hence the loop stops at 1. With 3 to 9
  // words and a draw of 2, word starts at 5 and four more words follow.
  for (std::uint32_t word = minWords + random.Below(maxWords - minWords + 1); word > 1; --word)
    sentence += " " + random.Word(2, 10);
  return sentence + ".";
}

// Indented by four, as many exporters do.
void WriteRecord(TextSink& out, Lcg& random, std::uint64_t id) {
  static const char* const kStatuses[] = {"open", "paid", "shipped", "cancelled"};
  const char kField[] = "            ";
  out << "        <record>\n";
  Leaf(out, kField, "id", std::to_string(id));
  Leaf(out, kField, "name", random.Name(4, 10) + " " + random.Name(5, 12));
  Leaf(out, kField, "email",
       random.Word(3, 8) + "." + random.Word(4, 10) + "@" + random.Word(5, 10) + ".example");
  Leaf(out, kField, "address",
       std::to_string(1 + random.Below(400)) + " " + random.Name(5, 12) + " Street, " +
           std::to_string(10000 + random.Below(90000)) + " " + random.Name(4, 12));
  Leaf(out, kField, "created", Timestamp(random));
  Leaf(out, kField, "amount", Amount(random));
  // The bound must match the number of entries in kStatuses.
  Leaf(out, kField, "status", kStatuses[random.Below(4)]);
  Leaf(out, kField, "note", Sentence(random, 3, 9));
  out << "        </record>\n";
}

// An export of `count` records from `firstId` on.
void WriteExport(TextSink& out, Lcg& random, std::uint64_t firstId, std::uint64_t count) {
  out << kDeclaration << "<export>\n    <meta>\n";
  Leaf(out, "        ", "name", "customer export");
  Leaf(out, "        ", "created", "2024-03-01T08:00:00Z");
  Leaf(out, "        ", "source", "orders-db");
  out << "    </meta>\n    <records>\n";
  // Ids run from firstId to firstId + count - 1. The caller's generator carries on from record to
  // record, so a record's values depend on those before it but not on count.
  for (std::uint64_t id = firstId; id < firstId + count; ++id) WriteRecord(out, random, id);
  out << "    </records>\n";
  Leaf(out, "    ", "total", std::to_string(count));
  out << "</export>\n";
}

// Any count writes the first records of sample 1, byte for byte.
void WriteRecords(TextSink& out, std::uint64_t recordCount) {
  // Seeded inside the call because a writer runs once to count and perhaps again to write; a
  // generator that outlived the call would make the second pass differ from the first.
  Lcg random(1);
  WriteExport(out, random, 1, recordCount);
}

void WriteItems(TextSink& out, Lcg& random) {
  for (int item = 0; item < 3; ++item) {
    out << "    <item>\n";
    Leaf(out, "      ", "name", random.Word(4, 10));
    Leaf(out, "      ", "port", std::to_string(1024 + random.Below(60000)));
    out << "    </item>\n";
  }
}

// Every section repeats the same leaf names, so only the section tells the
// groups apart; now and then a section also holds a list of the same names.
void WriteSections(TextSink& out, std::uint64_t count) {
  // Sections 0, 1000, 2000 and so on get a list, so 20000 sections hold 20 lists and 40000 hold
  // 40.
  const std::uint64_t kListEvery = 1000;
  Lcg random(2);
  out << kDeclaration << "<config>\n";
  for (std::uint64_t index = 0; index < count; ++index) {
    const std::string tag = "section" + std::to_string(index);
    out << "  <" << tag << ">\n";
    Leaf(out, "    ", "name", random.Word(4, 10));
    Leaf(out, "    ", "port", std::to_string(1024 + random.Below(60000)));
    Leaf(out, "    ", "host", random.Word(3, 8) + ".internal");
    if (index % kListEvery == 0) WriteItems(out, random);
    out << "  </" << tag << ">\n";
  }
  out << "</config>\n";
}

// One leaf per level. No indentation: at this depth it would be most of the
// file. 200 levels plus the wrapper and the leaf stay below libxml2's 256.
void WriteDeep(TextSink& out) {
  const std::uint64_t kDepth = 200;
  const std::uint64_t kChains = 1500;
  out << kDeclaration << "<tree>\n";
  for (std::uint64_t chain = 0; chain < kChains; ++chain) {
    // Opens all levels of a chain before closing any, which is what nests them. Ids stay unique
    // across chains: chain 2, level 5 gives 2 * 200 + 5 = 405.
    for (std::uint64_t level = 0; level < kDepth; ++level)
      out << "<node><id>" << chain * kDepth + level << "</id>";
    for (std::uint64_t level = 0; level < kDepth; ++level) out << "</node>";
    out << "\n";
  }
  out << "</tree>\n";
}

void WriteServer(TextSink& out) {
  out << "  <!-- Front end; the port is overridden per environment. -->\n"
         "  <server>\n";
  Leaf(out, "    ", "host", "0.0.0.0");
  Leaf(out, "    ", "port", "8443");
  out << "    <tls enabled=\"true\">\n";
  Leaf(out, "      ", "certificate", "/etc/orders/tls/server.pem");
  Leaf(out, "      ", "key", "/etc/orders/tls/server.key");
  out << "    </tls>\n  </server>\n";
}

void WriteService(TextSink& out, Lcg& random, int index) {
  // Drawn once and kept, as the attribute and the endpoint's host must carry the same name.
  const std::string name = random.Word(5, 12);
  // Services 0, 5, 10 and so on get a comment. Its name takes draws from the shared generator, so
  // changing the interval also changes the values of the services, users and features that follow.
  if (index % 5 == 0) out << "    <!-- " << random.Name(6, 10) << " team owns these. -->\n";
  out << "    <service name=\"" << name << "\" priority=\"" << random.Below(10) << "\">\n";
  Leaf(out, "      ", "endpoint", "https://" + name + ".internal:" + std::to_string(8000 + index));
  out << "      <timeout unit=\"ms\">" << 100 * (1 + random.Below(50)) << "</timeout>\n";
  Leaf(out, "      ", "retries", std::to_string(random.Below(6)));
  out << "      <cache>\n";
  // A power of two from 64 to 2048, as the shift is 0 to 5.
  Leaf(out, "        ", "size", std::to_string(64 << random.Below(6)));
  Leaf(out, "        ", "ttl", std::to_string(30 * (1 + random.Below(20))));
  out << "      </cache>\n    </service>\n";
}

void WriteUser(TextSink& out, Lcg& random, int index) {
  static const char* const kRoles[] = {"admin", "operator", "viewer", "auditor"};
  out << "    <user id=\"u" << static_cast<std::uint64_t>(index) << "\">\n";
  Leaf(out, "      ", "name", random.Name(3, 8) + " " + random.Name(4, 10));
  Leaf(out, "      ", "role", kRoles[random.Below(4)]);
  Leaf(out, "      ", "email", random.Word(4, 9) + "@orders.example");
  out << "    </user>\n";
}

void WriteFeature(TextSink& out, Lcg& random) {
  out << "    <feature name=\"" << random.Word(6, 14) << "\" enabled=\""
      << (random.Below(2) ? "true" : "false") << "\">" << random.Name(5, 9) << " "
      << random.Word(4, 10) << " " << random.Word(3, 8) << "</feature>\n";
}

// A realistic configuration file: nested sections, attributes, comments and a
// few lists, about 50 KB.
void WriteSettings(TextSink& out) {
  // One generator runs through services, users and features in that order, so altering an earlier
  // group or its count changes the content of the later ones.
  Lcg random(4);
  out << kDeclaration << "<!-- Settings of the order service. -->\n"
      << "<settings version=\"3\" environment=\"production\">\n";
  WriteServer(out);
  out << "  <services>\n";
  for (int index = 0; index < 75; ++index) WriteService(out, random, index);
  out << "  </services>\n  <!-- Accounts allowed on the console. -->\n  <users>\n";
  for (int index = 0; index < 200; ++index) WriteUser(out, random, index);
  out << "  </users>\n  <features>\n";
  for (int index = 0; index < 40; ++index) WriteFeature(out, random);
  out << "  </features>\n  <logging level=\"info\">\n";
  Leaf(out, "    ", "file", "/var/log/orders/service.log");
  Leaf(out, "    ", "rotate", "daily");
  out << "  </logging>\n</settings>\n";
}

// Whether `file` is there with the size of what `write` writes.
bool HoldsSample(const fs::path& file, const SampleWriter& write) {
  TextSink counter(nullptr);
  write(counter);
  // With an error code, a missing file is reported as an error instead of an exception, and so
  // counts as not held.
  std::error_code error;
  const std::uintmax_t existingBytes = fs::file_size(file, error);
  return !error && existingBytes == counter.Bytes();
}

// Writes beside the target under another name and renames at the end, which replaces an existing
// file of the wrong size. Throws when the partial file can't be opened or closed, leaving the
// target as it was.
void WriteSample(const fs::path& file, const SampleWriter& write) {
  const fs::path partial = file.string() + ".partial";
  // Binary mode keeps "\n" a single byte on every platform, so the size on disk agrees with the
  // sink's count.
  std::FILE* out = std::fopen(partial.c_str(), "wb");
  if (!out) throw std::runtime_error("cannot write " + partial.string());
  TextSink sink(out);
  write(sink);
  // Closing flushes what stdio still buffers, so it has to succeed before the rename.
  if (std::fclose(out) != 0) throw std::runtime_error("cannot write " + partial.string());
  fs::rename(partial, file);  // so a half-written sample never passes for a finished one
}

// Skips the write when a file of that name and size is there already.
fs::path EnsureSample(const fs::path& dir, const std::string& name, const SampleWriter& write) {
  const fs::path file = dir / name;
  if (HoldsSample(file, write)) return file;
  std::cerr << "== generating " << file.string() << "\n";
  WriteSample(file, write);
  return file;
}

// The count is captured by value, since the returned writer outlives this call.
SampleWriter Records(std::uint64_t count) {
  return [count](TextSink& out) { WriteRecords(out, count); };
}

// The small files' record counts, and so their ids, come from one generator,
// each file's values from its own, so that every file can be written alone.
struct SmallFile {
  std::string name;
  std::uint64_t seed;
  std::uint64_t firstId;
  std::uint64_t records;
};

// Ids continue from one file to the next: if the first file gets 20 records, the second starts at
// id 21. The whole plan is computed even when the files exist, because each firstId depends on all
// the counts before it.
std::vector<SmallFile> SmallFilesPlan() {
  Lcg random(5);
  std::vector<SmallFile> plan;
  std::uint64_t nextId = 1;
  for (std::uint64_t index = 0; index < kSmallFileCount; ++index) {
    char name[32];
    std::snprintf(name, sizeof name, "records%04u.xml", static_cast<unsigned>(index));
    const std::uint64_t records =
        kSmallFileRecords.first +
        random.Below(kSmallFileRecords.second - kSmallFileRecords.first + 1);
    plan.push_back({name, 1000 + index, nextId, records});
    nextId += records;
  }
  return plan;
}

SampleWriter SmallRecords(const SmallFile& file) {
  // Holds its own copy of the plan entry and seeds a new generator per call, so the counting and
  // the writing pass agree.
  return [file](TextSink& out) {
    Lcg random(file.seed);
    WriteExport(out, random, file.firstId, file.records);
  };
}

SampleWriter PathList(std::vector<std::string> paths) {
  return [paths = std::move(paths)](TextSink& out) {
    for (const std::string& path : paths) out << path << "\n";
  };
}

}  // namespace

std::vector<Sample> PrepareSamples(const fs::path& dir, const fs::path& configXml) {
  using namespace sample_names;
  fs::create_directories(dir);
  const auto sections = [](std::uint64_t count) {
    return [count](TextSink& out) { WriteSections(out, count); };
  };
  // The elements of a braced list are evaluated in order, so files are generated in the order
  // shown. The configuration file given by the caller is only referred to, never written, and its
  // path is made independent of the current directory.
  return {
      {"1 list-heavy", EnsureSample(dir, kRecords, Records(kRecordCount))},
      {"2 many groups", EnsureSample(dir, kSections20k, sections(20000))},
      {"2 many groups", EnsureSample(dir, kSections40k, sections(40000))},
      {"3 deep", EnsureSample(dir, kDeep, WriteDeep)},
      {"4 small", fs::absolute(configXml), true},
      {"4 small", EnsureSample(dir, kSettings, WriteSettings), true},
      EnsureSmallFiles(dir),
  };
}

Sample EnsureSmallFiles(const fs::path& dir) {
  const fs::path filesDir = dir / sample_names::kSmallRecords;
  fs::create_directories(filesDir);
  Sample sample{"5 many small", filesDir, true};
  bool announced = false;  // once, not for each file
  for (const SmallFile& file : SmallFilesPlan()) {
    // Recorded before the check below, so that files already on disk are listed too.
    sample.files.push_back(file.name);
    const SampleWriter write = SmallRecords(file);
    if (HoldsSample(filesDir / file.name, write)) continue;
    if (!announced) std::cerr << "== generating the files of " << filesDir.string() << "\n";
    announced = true;
    WriteSample(filesDir / file.name, write);
  }
  // Needs the complete sample.files, hence after the loop. The list goes into dir, not among the
  // small files.
  sample.list = EnsureSample(dir, sample_names::kSmallRecordsList, PathList(SamplePaths(sample)));
  return sample;
}

// For a sample of several files, sample.file is their directory, so the sizes of the files are
// summed and the path list is left out. Throws if a file is missing.
std::uintmax_t SampleBytes(const Sample& sample) {
  if (sample.files.empty()) return fs::file_size(sample.file);
  std::uintmax_t bytes = 0;
  for (const std::string& file : sample.files) bytes += fs::file_size(sample.file / file);
  return bytes;
}

// Paths in the order of sample.files; empty for a sample that is a single file.
std::vector<std::string> SamplePaths(const Sample& sample) {
  std::vector<std::string> paths;
  for (const std::string& file : sample.files) paths.push_back((sample.file / file).string());
  return paths;
}

// Uses the seed of sample 1, so the records equal that sample's first ones and only the total
// differs. It creates dir itself and so doesn't depend on PrepareSamples having run.
fs::path EnsureRecordsCut(const fs::path& dir, const std::string& name, std::uint64_t count) {
  fs::create_directories(dir);
  return EnsureSample(dir, name, Records(count));
}
