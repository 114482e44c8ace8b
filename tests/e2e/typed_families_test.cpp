// Random families of samples through the typed mode, against libxml2's own
// tree. Each family (support/random_family.h) gets its binding; many
// families compile in one translation unit, warning-free under -Werror with
// g++ and clang++, and a driver reads every sample, writes it and reads the
// written text, which must give an equal document. libxml2 then reads each
// sample and what was written from it, and the values that the README's
// rules say a binding keeps must be the same multiset in both.
//
// The suite runs a fixed set; a long run sets TESSAFORM_FAMILIES (how
// many) and TESSAFORM_SEED (the first family's seed), as
// scripts/check-typed-families.sh does. A failure names the family's seed:
// TESSAFORM_SEED=<seed> TESSAFORM_FAMILIES=1 runs it alone.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "binding/typed_run.h"
#include "support/random_family.h"
#include "support/test_support.h"

namespace {

// ---------------------------------------------------------------- the generator

struct GeneratedBinding {
  std::vector<GeneratedFile> files;
  std::string failure;  // one line; empty when the binding was made
};

// The generator in memory, as the command runs it.
GeneratedBinding GenerateBinding(const std::vector<std::string>& samplePaths,
                                 const BindingOptions& options) {
  std::vector<TypedSample> samples;
  for (const std::string& path : samplePaths) samples.push_back({path, std::nullopt});
  TypedOutcome outcome = GenerateTypedBinding(samples, options);
  return {std::move(outcome.files), std::move(outcome.failure)};
}

// ---------------------------------------------------------------- the oracle

const char* AsText(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

std::string Content(const xmlNode* node) {
  std::unique_ptr<xmlChar, decltype(xmlFree)> text(xmlNodeGetContent(node), xmlFree);
  return AsText(text.get());
}

// A name as XML means it.
std::string Name(const xmlNs* ns, const xmlChar* local) {
  return ns && ns->href ? "{" + std::string(AsText(ns->href)) + "}" + AsText(local) : AsText(local);
}

bool IsBlank(const std::string& text) {
  return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// One value that a binding keeps.
struct Value {
  std::string path;   // of its element, by names as XML means them
  std::string type;   // the name of its element, which is its type wherever it occurs
  std::string field;  // "@" and the attribute's name, "text", or "markup"
  std::string text;
  bool operator<(const Value& other) const {
    return std::tie(path, field, text) < std::tie(other.path, other.field, other.text);
  }
  bool operator==(const Value& other) const {
    return path == other.path && field == other.field && text == other.text;
  }
};

// What the occurrences of an element's type held, in all samples.
struct TypeFacts {
  bool isStruct = false;  // attributes or child elements, or the document element
  bool mixed = false;     // text beside child elements: all it holds is markup
  std::string local;
  std::set<std::string> children;  // the names of its child elements
};

// A document's values in document order, and what its elements held.
struct Reading {
  bool wellFormed = false;  // namespaces included
  std::vector<Value> values;
  std::map<std::string, TypeFacts> facts;
  std::string root;  // the document element's name
};

// An element inside one of its own name takes the type of that ancestor.
// Whether an element holds elements, and the text beside them.
struct OwnContent {
  bool hasChild = false;
  std::string text;
};

OwnContent OwnContentOf(const xmlNode* element) {
  OwnContent own;
  for (const xmlNode* child = element->children; child; child = child->next) {
    own.hasChild = own.hasChild || child->type == XML_ELEMENT_NODE;
    if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE)
      own.text += AsText(child->content);
  }
  return own;
}

class ValueCollector {
 public:
  explicit ValueCollector(Reading& reading) : reading_(reading) {}

  // One type for each element name, wherever it occurs.
  void Element(const xmlNode* element, const std::string& parent) {
    const std::string name = Name(element->ns, element->name);
    const std::string path = parent + "/" + name;
    const std::string& type = name;
    const OwnContent own = OwnContentOf(element);
    TypeFacts& facts = reading_.facts[type];
    facts.isStruct = facts.isStruct || own.hasChild || element->properties || parent.empty();
    facts.mixed = facts.mixed || (own.hasChild && !IsBlank(own.text));
    facts.local = AsText(element->name);
    if (parent.empty()) reading_.root = type;
    for (const xmlNode* child = element->children; child; child = child->next)
      if (child->type == XML_ELEMENT_NODE) facts.children.insert(Name(child->ns, child->name));
    for (const xmlAttr* a = element->properties; a; a = a->next)
      reading_.values.push_back(
          {path, type, "@" + Name(a->ns, a->name), Content(reinterpret_cast<const xmlNode*>(a))});
    if (!own.hasChild) reading_.values.push_back({path, type, "text", Content(element)});
    if (own.hasChild && !IsBlank(own.text))
      reading_.values.push_back({path, type, "markup", Content(element)});
    for (const xmlNode* child = element->children; child; child = child->next)
      if (child->type == XML_ELEMENT_NODE) Element(child, path);
  }

 private:
  Reading& reading_;
};

// As the generator loads a sample: entities expanded, nothing fetched.
Reading ReadValues(const std::string& xml) {
  Reading reading;
  const std::unique_ptr<xmlParserCtxt, decltype(&xmlFreeParserCtxt)> parser(xmlNewParserCtxt(),
                                                                            xmlFreeParserCtxt);
  const std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> tree(
      xmlCtxtReadMemory(
          parser.get(), xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
          XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
      xmlFreeDoc);
  const xmlNode* root = tree ? xmlDocGetRootElement(tree.get()) : nullptr;
  reading.wellFormed = root && parser->wellFormed && parser->nsWellFormed;
  if (root) ValueCollector(reading).Element(root, "");
  return reading;
}

// The README's rules over the samples of one family: which texts of white
// space only a binding drops. Every other value, a number too, it writes
// back as the sample spells it.
class FamilyRules {
 public:
  explicit FamilyRules(const std::vector<Reading>& samples) {
    for (const Reading& sample : samples) {
      if (root_.empty()) root_ = sample.root;
      for (const auto& [type, facts] : sample.facts) {
        TypeFacts& all = facts_[type];
        all.isStruct = all.isStruct || facts.isStruct;
        all.mixed = all.mixed || facts.mixed;
        all.local = facts.local;
        all.children.insert(facts.children.begin(), facts.children.end());
      }
    }
  }

  // Whether a --list path by local names reaches an element through the
  // types' children, outside markup, in any namespace.
  bool Reaches(const std::string& path) const {
    std::vector<std::string> steps;
    for (std::size_t start = 1, end; start <= path.size(); start = end + 1) {
      end = std::min(path.find('/', start), path.size());
      steps.push_back(path.substr(start, end - start));
    }
    std::set<std::string> reached;
    if (steps.size() > 1 && Local(root_) == steps[0]) reached.insert(root_);
    for (std::size_t s = 1; s < steps.size(); ++s) {
      std::set<std::string> next;
      for (const std::string& type : reached) {
        const TypeFacts& facts = facts_.at(type);
        if (facts.mixed) continue;
        for (const std::string& child : facts.children)
          if (Local(child) == steps[s]) next.insert(child);
      }
      reached = std::move(next);
    }
    return !reached.empty();
  }

  // The values as a binding keeps them, in document order.
  std::vector<Value> Kept(const std::vector<Value>& values) const {
    std::vector<Value> kept;
    for (const Value& value : values) {
      if (value.field == "text" && IsBlank(value.text) && DropsBlankText(value.type)) continue;
      kept.push_back(value);
    }
    return kept;
  }

 private:
  // White space only is no text of a struct, as it is no text node of the
  // DOM; an element that only ever holds text keeps it as its value.
  bool DropsBlankText(const std::string& type) const {
    const auto facts = facts_.find(type);
    return facts != facts_.end() && facts->second.isStruct;
  }

  std::string Local(const std::string& type) const {
    const auto facts = facts_.find(type);
    return facts == facts_.end() ? "" : facts->second.local;
  }

  std::map<std::string, TypeFacts> facts_;
  std::string root_;
};

// Line ends and tabs shown, as they decide many a difference.
std::string Shown(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c == '\r')
      shown += "\\r";
    else if (c == '\n')
      shown += "\\n";
    else if (c == '\t')
      shown += "\\t";
    else
      shown += c;
  }
  return shown;
}

std::string Describe(const Value& value) {
  return value.path + " " + value.field + " \"" + Shown(value.text) + "\"";
}

// How a value moved: its path names fewer namespaces or more, or others.
std::string PathChange(const Value& was, const Value& is) {
  const auto namespaces = [](const Value& v) {
    return std::count(v.path.begin(), v.path.end(), '{');
  };
  if (namespaces(is) < namespaces(was)) return "a value under an element that lost its namespace";
  if (namespaces(is) > namespaces(was)) return "a value under an element that gained a namespace";
  return "a value under another path";
}

// What sort of difference: a value under another path, another value of
// one field, or one lost or added.
std::string DifferenceCause(const std::vector<Value>& lost, const std::vector<Value>& added) {
  for (const Value& was : lost) {
    for (const Value& is : added)
      if (was.field == is.field && was.text == is.text) return PathChange(was, is);
  }
  for (const Value& was : lost) {
    for (const Value& is : added)
      if (was.path == is.path && was.field == is.field) return "a value changed";
  }
  return lost.empty() ? "a value added" : "a value lost";
}

// Where the values of the sample and of its written document differ, or "".
// Order is not compared yet: an order check compares the kept values
// before they are sorted.
std::string ValueDifference(std::vector<Value> sample, std::vector<Value> written) {
  std::sort(sample.begin(), sample.end());
  std::sort(written.begin(), written.end());
  std::vector<Value> lost, added;
  std::set_difference(sample.begin(), sample.end(), written.begin(), written.end(),
                      std::back_inserter(lost));
  std::set_difference(written.begin(), written.end(), sample.begin(), sample.end(),
                      std::back_inserter(added));
  if (lost.empty() && added.empty()) return "";
  std::string difference = DifferenceCause(lost, added) + ":";
  for (std::size_t i = 0; i < lost.size() && i < 3; ++i) difference += " lost " + Describe(lost[i]);
  for (std::size_t i = 0; i < added.size() && i < 3; ++i)
    difference += " added " + Describe(added[i]);
  return difference;
}

// ---------------------------------------------------------------- building and running

const char kDriverHead[] = R"(
#include <cstdio>
#include <string>

// Reads the sample, writes it beside itself and reads the written text: it
// must give the document read first, and so must a read that refuses
// names the binding lacks, as it lacks none of its samples'.
template <class Read, class Write, class WriteString, class ReadString>
void RoundTrip(const char* sample, const char* out, Read read, Write write,
               WriteString writeString, ReadString readString) {
  const char* step = "read";
  try {
    const auto document = read(sample, tessaform::ReadOptions{});
    step = "write";
    write(document, out);
    const std::string written = writeString(document);
    step = "read back";
    const bool equal = readString(written) == document;
    step = "read refusing unknown names";
    const bool strictEqual = read(sample, tessaform::ReadOptions{true}) == document;
    if (!equal) std::printf("%s\tunequal\tthe written text reads as another document\n", sample);
    else if (!strictEqual) std::printf("%s\t%s\tanother document\n", sample, step);
    else std::printf("%s\tok\t\n", sample);
  } catch (const std::exception& e) {
    std::string what = e.what();
    for (char& c : what) if (c == '\n' || c == '\t') c = ' ';
    std::printf("%s\t%s\t%s\n", sample, step, what.c_str());
  }
}

#define ROUND_TRIP(ns, sample)                                                       \
  RoundTrip(                                                                         \
      sample, sample ".written",                                                     \
      [](const char* p, const tessaform::ReadOptions& o) { return ns::Read(p, o); }, \
      [](const auto& d, const char* p) { ns::Write(d, p); },                         \
      [](const auto& d) { return ns::WriteString(d); },                              \
      [](const std::string& x) { return ns::ReadString(x); })

int main() {
)";

struct FamilyRun {
  Family family;
  std::vector<Reading> readings;                // of the samples
  bool refused = false;                         // by libxml2 and so by the generator
  std::vector<std::string> samples;             // paths in the batch's directory
  std::string source;                           // of the binding, in the batch's directory
  std::map<std::string, std::string> failures;  // by kind: the first of its kind
  bool compiles = false;
};

std::string DriverSource(const std::vector<FamilyRun*>& runs) {
  std::string source;
  for (FamilyRun* run : runs) source += "#include \"" + run->source + "\"\n";
  source += kDriverHead;
  for (FamilyRun* run : runs) {
    for (const std::string& sample : run->samples)
      source += "  ROUND_TRIP(" + run->family.name + ", \"" + sample + "\");\n";
  }
  return source + "  return 0;\n}\n";
}

RunResult Shell(const std::string& command, const std::string& workDir) {
  return RunProgram("/bin/sh", {"-c", command}, workDir);
}

// The first error and the lines after it, without the chain of includes.
std::string FirstError(const std::string& said) {
  const std::size_t error = said.find("error:");
  std::size_t start = error == std::string::npos ? 0 : said.rfind('\n', error);
  start = start == std::string::npos ? 0 : start + 1;
  std::size_t end = start;
  for (int lines = 0; lines < 4 && end != std::string::npos; ++lines)
    end = said.find('\n', end + 1);
  return said.substr(start, end == std::string::npos ? std::string::npos : end - start + 1);
}

// What the compiler says of the families in one translation unit: "" when
// it accepts them without a warning.
std::string Compile(const std::string& compiler, const std::vector<FamilyRun*>& runs,
                    const std::string& dir, const std::string& name, bool link) {
  std::ofstream(dir + "/" + name + ".cpp") << DriverSource(runs);
  const std::string what = link ? name + ".cpp " + TESSAFORM_PARSER_LIBS + " -o " + name
                                : "-fsyntax-only " + name + ".cpp";
  const RunResult result = Shell(
      compiler + " " + TESSAFORM_PARSER_CFLAGS + " -Wpedantic -Werror " + what + " 2>&1", dir);
  if (result.status == 0 && result.out.empty()) return "";
  return result.timedOut ? "the compiler ran out of time\n" : FirstError(result.out);
}

// Runs of many families in one directory, built into one program.
class Batch {
 public:
  Batch(unsigned firstSeed, unsigned count) {
    for (unsigned seed = firstSeed; seed < firstSeed + count; ++seed)
      runs_.push_back({MakeRandomFamily(seed), {}, false, {}, "", {}, false});
  }

  std::vector<FamilyRun>& Run() {
    for (FamilyRun& run : runs_) Generate(run);
    CompileWith(TESSAFORM_CXX, "g++", true);
    if (!std::string(TESSAFORM_CLANGXX).empty()) CompileWith(TESSAFORM_CLANGXX, "clang++", false);
    RunDriver();
    return runs_;
  }

 private:
  void Generate(FamilyRun& run) {
    const std::string name = run.family.name;
    std::filesystem::create_directory(dir_.path() + "/" + name);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < run.family.samples.size(); ++i) {
      run.samples.push_back(name + "/" + name + (i ? "-" + std::to_string(i) : "") + ".xml");
      paths.push_back(dir_.Write(run.samples.back(), run.family.samples[i]));
    }
    for (const std::string& sample : run.family.samples) run.readings.push_back(ReadValues(sample));
    run.refused = std::any_of(run.readings.begin(), run.readings.end(),
                              [](const Reading& reading) { return !reading.wellFormed; });
    BindingOptions options;
    options.cppNamespace = name;
    options.lists = run.family.lists;
    options.stringsOnly = run.family.stringsOnly;
    const GeneratedBinding binding = GenerateBinding(paths, options);
    if (!run.refused) {
      const FamilyRules rules(run.readings);
      for (const std::string& list : run.family.lists) {
        if (rules.Reaches(list)) continue;
        const std::string refusal =
            "tessaform: --list " + list + " matches no element or attribute of the samples";
        if (binding.failure != refusal)
          run.failures["generator"] =
              "expected \"" + refusal + "\", got \"" + binding.failure + "\"";
        return;  // nothing to read
      }
    }
    if (run.refused && binding.failure.empty())
      run.failures["generator"] = "makes a binding of a sample that libxml2 refuses";
    if (!binding.failure.empty() && !run.refused) run.failures["generator"] = binding.failure;
    if (run.refused || !binding.failure.empty()) return;
    for (const GeneratedFile& file : binding.files)
      dir_.Write(name + "/" + file.name, file.content);
    run.source = name + "/" + binding.files.back().name;
    run.compiles = true;
  }

  std::vector<FamilyRun*> Compiling() {
    std::vector<FamilyRun*> compiling;
    for (FamilyRun& run : runs_)
      if (run.compiles) compiling.push_back(&run);
    return compiling;
  }

  // All together first; when that fails, each alone to name the culprits,
  // and the others together again. Only g++'s build runs.
  void CompileWith(const std::string& compiler, const std::string& kind, bool link) {
    const std::vector<FamilyRun*> all = Compiling();
    if (all.empty() || Compile(compiler, all, dir_.path(), "batch-" + kind, link).empty()) return;
    std::vector<FamilyRun*> others;
    for (FamilyRun* run : all) {
      const std::string said = Compile(compiler, {run}, dir_.path(), "alone", false);
      if (said.empty())
        others.push_back(run);
      else
        Fail(*run, kind, said, link);
    }
    const std::string said =
        others.empty() ? "" : Compile(compiler, others, dir_.path(), "batch-" + kind, link);
    if (said.empty()) return;
    for (FamilyRun* run : others) Fail(*run, kind, "only beside the others: " + said, link);
  }

  static void Fail(FamilyRun& run, const std::string& kind, const std::string& said, bool stops) {
    run.failures[kind] = said;
    if (stops) run.compiles = false;
  }

  void RunDriver() {
    std::map<std::string, FamilyRun*> bySample;
    for (FamilyRun& run : runs_)
      for (const std::string& sample : run.samples)
        if (run.compiles) bySample[sample] = &run;
    if (bySample.empty()) return;
    const RunResult result = RunProgram(dir_.path() + "/batch-g++", {}, dir_.path());
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream fields(line);
      std::string sample, status, detail;
      std::getline(fields, sample, '\t');
      std::getline(fields, status, '\t');
      std::getline(fields, detail);
      const auto run = bySample.find(sample);
      if (run == bySample.end()) continue;
      Check(*run->second, sample, status, detail);
      bySample.erase(run);
    }
    for (const auto& [sample, run] : bySample)
      run->failures.emplace("driver", sample + " gave no answer: " + result.err.substr(0, 200));
  }

  void Check(FamilyRun& run, const std::string& sample, const std::string& status,
             const std::string& detail) {
    if (status != "ok") run.failures.emplace(status, sample + ": " + detail);
    if (status == "read" || status == "write") return;
    const FamilyRules rules(run.readings);
    const Reading original = ReadValues(ReadFile(dir_.path() + "/" + sample));
    const Reading written = ReadValues(ReadFile(dir_.path() + "/" + sample + ".written"));
    const std::string difference = written.wellFormed ? ValueDifference(rules.Kept(original.values),
                                                                        rules.Kept(written.values))
                                                      : "the written document is not well-formed";
    if (!difference.empty()) run.failures.emplace("values", sample + ": " + difference);
  }

  TempDir dir_;
  std::vector<FamilyRun> runs_;
};

unsigned EnvNumber(const char* name, unsigned otherwise) {
  const char* value = std::getenv(name);
  return value && *value ? static_cast<unsigned>(std::strtoul(value, nullptr, 10)) : otherwise;
}

std::string Report(const FamilyRun& run) {
  std::string report = run.family.name + (run.family.stringsOnly ? " --strings" : "");
  for (const std::string& list : run.family.lists) report += " --list " + list;
  report += " (TESSAFORM_SEED=" + run.family.name.substr(1) + " TESSAFORM_FAMILIES=1)\n";
  for (const auto& [kind, detail] : run.failures) report += "  " + kind + ": " + detail + "\n";
  for (std::size_t i = 0; i < run.samples.size(); ++i)
    report += "  --- " + run.samples[i] + "\n" + run.family.samples[i];
  return report;
}

// What a failure says without its places and names, to count failures
// alike together.
std::string Cause(const std::string& detail) {
  static const std::regex kSample(R"(^\S+\.xml:\d*:? )");
  static const std::regex kPlace(R"(^.*?(error: |line \d+, column \d+, in \S+: ))");
  static const std::regex kQuoted(R"(‘[^’]*’|<[^>]*>|"[^"]*"|'[^']*')");
  const std::string line = std::regex_replace(detail.substr(0, detail.find('\n')), kSample, "");
  std::smatch place;
  const std::string said = std::regex_search(line, place, kPlace) ? place.suffix().str() : line;
  return std::regex_replace(said.substr(0, said.find(':')), kQuoted, "_");
}

struct Tally {
  unsigned families = 0;
  unsigned documents = 0;
  unsigned failed = 0;
  unsigned refused = 0;                    // as libxml2 refuses them
  std::map<std::string, unsigned> byKind;  // families that failed so

  void Add(const FamilyRun& run) {
    ++families;
    documents += static_cast<unsigned>(run.samples.size());
    failed += run.failures.empty() ? 0 : 1;
    refused += run.refused ? 1 : 0;
    for (const auto& [kind, detail] : run.failures) ++byKind[kind + " (" + Cause(detail) + ")"];
  }

  std::string Summary() const {
    std::string summary = "typed families: " + std::to_string(families) +
                          ", documents: " + std::to_string(documents) +
                          ", refused as by libxml2: " + std::to_string(refused) +
                          ", failed: " + std::to_string(failed);
    for (const auto& [kind, count] : byKind) summary += "; " + kind + ": " + std::to_string(count);
    return summary;
  }
};

constexpr unsigned kBatchSize = 20;
// The suite's forty families from here meet every kind of fault that long
// runs have found.
constexpr unsigned kSuiteSeed = 102952;

TEST(TypedFamiliesTest, RandomFamiliesKeepEveryValue) {
  const unsigned firstSeed = EnvNumber("TESSAFORM_SEED", kSuiteSeed);
  const unsigned count = EnvNumber("TESSAFORM_FAMILIES", 40);
  const auto started = std::chrono::steady_clock::now();
  Tally tally;
  for (unsigned done = 0; done < count; done += kBatchSize) {
    Batch batch(firstSeed + done, std::min(kBatchSize, count - done));
    for (const FamilyRun& run : batch.Run()) {
      tally.Add(run);
      if (!run.failures.empty()) ADD_FAILURE() << Report(run);
    }
  }
  const auto seconds =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started);
  std::cout << tally.Summary() << "; time: " << seconds.count() << " s" << std::endl;
  EXPECT_EQ(tally.failed, 0u);
}

}  // namespace
