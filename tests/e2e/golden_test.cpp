// Every folder under tests/data holds its input and what a run on it must
// produce: stdout.txt and the generated files, byte for byte. A folder of a
// parser holds one sample; a run in this process gives the same output, on
// every call with the same walk. A folder of the typed mode holds its
// samples and the run's `arguments`; the generator in memory gives the same
// files, which compile and read every sample back equal. To add a case, add
// a folder; tests/data/regenerate.sh rewrites the expected files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "binding/typed_run.h"
#include "driver/command_line.h"
#include "intake/document_loader.h"
#include "support/captured_run.h"
#include "support/test_support.h"

namespace fs = std::filesystem;

namespace {

// The golden files carry the default contact address of the banner.
const char kGoldenContact[] = "tessaform@example.org";

std::string WithConfiguredContact(std::string text) {
  const std::string configured = TESSAFORM_CONTACT;
  for (std::size_t at = text.find(kGoldenContact); at != std::string::npos;
       at = text.find(kGoldenContact, at + configured.size()))
    text.replace(at, sizeof kGoldenContact - 1, configured);
  return text;
}

// The case folders of the typed mode, which hold the run's arguments, or
// of the described mode.
std::vector<std::string> CaseFolders(bool typed) {
  std::vector<std::string> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(TESSAFORM_TEST_DATA)) {
    if (entry.is_directory() && fs::exists(entry.path() / "arguments") == typed)
      folders.push_back(entry.path().filename().string());
  }
  std::sort(folders.begin(), folders.end());
  return folders;
}

// The case folder's file whose name ends with `suffix`.
std::string FileEndingWith(const fs::path& folder, const std::string& suffix) {
  for (const std::string& name : ListDir(folder.string())) {
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
      return (folder / name).string();
  }
  return "";
}

// Loads the sample at `path` and runs the generator's sequence on it.
CapturedRun RunInProcess(TreeWalk& walk, const std::string& path) {
  CoInitialize(nullptr);
  CapturedRun run;
  {
    IXMLDOMDocument2Ptr document;
    OpenXmlDocument(path.c_str(), document);
    run = RunCaptured(walk, document, path);
  }
  CoUninitialize();
  return run;
}

class GoldenTest : public testing::TestWithParam<std::string> {};

TEST_P(GoldenTest, RunMatchesExpectedFiles) {
  const fs::path folder = fs::path(TESSAFORM_TEST_DATA) / GetParam();
  std::string sample;
  std::vector<std::string> expected;
  for (const std::string& name : ListDir(folder.string())) {
    if (fs::path(name).extension() == ".xml") sample = name;
    if (name != "stdout.txt") expected.push_back(name);
  }
  ASSERT_FALSE(sample.empty()) << "no sample in " << folder;

  TempDir work;
  work.Write(sample, ReadFile((folder / sample).string()));
  const RunResult result = RunProgram(TESSAFORM_EXE, {sample}, work.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, ReadFile((folder / "stdout.txt").string()));
  EXPECT_EQ(ListDir(work.path()), expected);
  for (const std::string& name : expected) {
    EXPECT_EQ(ReadFile(work.path() + "/" + name),
              WithConfiguredContact(ReadFile((folder / name).string())))
        << name << " differs; tests/data/regenerate.sh rewrites the expected files";
  }
}

TEST_P(GoldenTest, RunInProcessGivesTheExpectedOutputOnEveryCall) {
  const fs::path folder = fs::path(TESSAFORM_TEST_DATA) / GetParam();
  const std::string sample = FileEndingWith(folder, ".xml");
  ASSERT_FALSE(sample.empty()) << "no sample in " << folder;
  std::map<std::string, std::string> expectedFiles;
  for (const char* suffix : {".h", ".cpp"}) {
    const std::string file = FileEndingWith(folder, suffix);
    expectedFiles[fs::path(file).filename().string()] = WithConfiguredContact(ReadFile(file));
  }

  TreeWalk walk;  // a second run starts from empty tables
  for (int call = 1; call <= 2; ++call) {
    const CapturedRun run = RunInProcess(walk, sample);
    EXPECT_EQ(run.dump, ReadFile((folder / "stdout.txt").string())) << "call " << call;
    EXPECT_EQ(run.files, expectedFiles) << "call " << call;
  }
  EXPECT_EQ(LiveComObjects(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GoldenTest, testing::ValuesIn(CaseFolders(false)),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

// A case of the typed mode: its arguments, as the command line parses them,
// and the files it must write, by name.
struct TypedCase {
  fs::path folder;
  std::vector<std::string> arguments;
  TypedCommand command;
  std::map<std::string, std::string> expectedFiles;
};

bool IsInput(const std::string& name) {
  return name == "arguments" || fs::path(name).extension() == ".xml";
}

TypedCase LoadTypedCase(const std::string& name) {
  TypedCase c;
  c.folder = fs::path(TESSAFORM_TEST_DATA) / name;
  std::istringstream lines(ReadFile((c.folder / "arguments").string()));
  for (std::string line; std::getline(lines, line);) c.arguments.push_back(line);
  std::vector<const char*> argv = {"tessaform"};
  for (const std::string& argument : c.arguments) argv.push_back(argument.c_str());
  const CommandLine parsed = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  EXPECT_EQ(parsed.action, Action::kGenerateTyped) << parsed.refusal;
  c.command = parsed.typed;
  for (const std::string& file : ListDir(c.folder.string())) {
    if (!IsInput(file) && file != "stdout.txt")
      c.expectedFiles[file] = WithConfiguredContact(ReadFile((c.folder / file).string()));
  }
  return c;
}

// Reads each sample, writes it to a string and to a file, and reads both
// back: each must give the document read.
std::string RoundTripDriver(const std::string& header, const std::string& ns) {
  return "#include <cstdio>\n#include \"" + header + "\"\nnamespace bound = " + ns + ";\n" +
         R"(int main(int argc, char* argv[]) {
  int failures = 0;
  for (int i = 1; i < argc; ++i) {
    try {
      const auto doc = bound::Read(argv[i]);
      const std::string written = bound::WriteString(doc);
      bound::Write(doc, "copy.xml");
      if (!(bound::ReadString(written) == doc) || !(bound::Read("copy.xml") == doc)) {
        std::printf("%s does not read back equal from\n%s", argv[i], written.c_str());
        ++failures;
      }
    } catch (const tessaform::ReadError& e) {
      std::printf("%s: ReadError %d:%d %s: %s\n", argv[i], e.line(), e.column(), e.path().c_str(),
                  e.what());
      ++failures;
    }
  }
  std::printf(failures ? "failed\n" : "ok\n");
  return failures ? 1 : 0;
}
)";
}

// The namespace that the generated header opens, or "".
std::string NamespaceOf(const std::string& header) {
  const std::string opening = "\nnamespace ";
  const std::size_t at = header.find(opening);
  if (at == std::string::npos) return "";
  const std::size_t start = at + opening.size();
  return header.substr(start, header.find(" {", start) - start);
}

class TypedGoldenTest : public testing::TestWithParam<std::string> {};

TEST_P(TypedGoldenTest, RunMatchesExpectedFiles) {
  const TypedCase c = LoadTypedCase(GetParam());
  TempDir work;
  for (const std::string& name : ListDir(c.folder.string())) {
    if (IsInput(name)) work.Write(name, ReadFile((c.folder / name).string()));
  }
  const RunResult result = RunProgram(TESSAFORM_EXE, c.arguments, work.path());
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, ReadFile((c.folder / "stdout.txt").string()));
  std::map<std::string, std::string> written;
  for (const std::string& name : ListDir(work.path())) {
    if (!IsInput(name)) written[name] = ReadFile(work.path() + "/" + name);
  }
  EXPECT_EQ(written, c.expectedFiles) << "tests/data/regenerate.sh rewrites the expected files";
}

TEST_P(TypedGoldenTest, GeneratorInMemoryGivesTheExpectedFiles) {
  const TypedCase c = LoadTypedCase(GetParam());
  std::vector<TypedSample> samples;
  for (const std::string& name : c.command.samples)
    samples.push_back({name, ReadFile((c.folder / name).string())});
  const TypedOutcome outcome = GenerateTypedBinding(samples, c.command.binding);
  EXPECT_EQ(outcome.failure, "");
  std::map<std::string, std::string> files;
  for (const GeneratedFile& file : outcome.files) files[file.name] = file.content;
  EXPECT_EQ(files, c.expectedFiles);
}

TEST_P(TypedGoldenTest, CompiledBindingReadsEverySampleBackEqual) {
  const TypedCase c = LoadTypedCase(GetParam());
  TempDir work;
  std::string header;
  std::string sources = "driver.cpp";
  for (const auto& [name, content] : c.expectedFiles) {
    work.Write(name, content);
    if (fs::path(name).extension() == ".h") header = name;
    if (fs::path(name).extension() == ".cpp") sources += " " + name;
  }
  const std::string ns = NamespaceOf(c.expectedFiles.at(header));
  ASSERT_FALSE(ns.empty()) << header << " opens no namespace";
  work.Write("driver.cpp", RoundTripDriver(header, ns));
  for (const std::string& name : c.command.samples)
    work.Write(name, ReadFile((c.folder / name).string()));
  const RunResult build = RunProgram(
      "/bin/sh",
      {"-c", std::string(TESSAFORM_CXX) + " " + TESSAFORM_PARSER_CFLAGS + " -Wpedantic -I. " +
                 sources + " " + TESSAFORM_PARSER_LIBS + " -o driver 2>&1"},
      work.path());
  ASSERT_EQ(build.status, 0) << build.out;
  EXPECT_EQ(build.out, "") << "the generated code must compile without warnings";
  const RunResult run = RunProgram(work.path() + "/driver", c.command.samples, work.path());
  EXPECT_EQ(run.out, "ok\n");
  EXPECT_EQ(run.status, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, TypedGoldenTest, testing::ValuesIn(CaseFolders(true)),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
