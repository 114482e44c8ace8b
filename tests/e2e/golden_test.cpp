// Every folder under tests/data holds one sample and what a run on it must
// produce: stdout.txt and the generated files, byte for byte. To add a case,
// add a folder; tests/data/regenerate.sh rewrites the expected files. A run
// in this process gives the same output, on every call with the same walk.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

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

std::vector<std::string> CaseFolders() {
  std::vector<std::string> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(TESSAFORM_TEST_DATA)) {
    if (entry.is_directory()) folders.push_back(entry.path().filename().string());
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

INSTANTIATE_TEST_SUITE_P(Cases, GoldenTest, testing::ValuesIn(CaseFolders()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           return info.param;
                         });

}  // namespace
