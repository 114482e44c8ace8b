// The typed generator in memory: samples in memory give what the same
// samples in files give, their contents win over any file of their name,
// and every way it can fail ends as one line.

#include "binding/typed_run.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <stdexcept>

#include "support/test_support.h"

namespace {

// Exercises GenerateTypedBinding, which takes samples as a path with optional contents and returns
// a failure line plus the generated files. The table of failures checks FailureOf alone: it takes
// a step, and the line it returns is compared whole. The other tests run the generator at least
// twice on samples that should count as the same, from disk and from memory or in another order,
// and hand both outcomes to ExpectSameFiles. As that helper compares the files alone, the tests
// look at the failure line separately.
struct FailureCase {
  const char* name;
  // Either returns its own failure line, empty for success, or throws; FailureOf must turn both
  // into `line`.
  std::function<std::string()> step;
  std::string line;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class TypedFailureTest : public testing::TestWithParam<FailureCase> {};

// The step is handed over uncalled, so whatever it throws is raised inside FailureOf, not in the
// test body.
TEST_P(TypedFailureTest, EndsAsOneLine) { EXPECT_EQ(FailureOf(GetParam().step), GetParam().line); }

INSTANTIATE_TEST_SUITE_P(
    Steps, TypedFailureTest,
    testing::Values(
        FailureCase{"Success", [] { return std::string(); }, ""},
        FailureCase{"LineOfTheStep", [] { return std::string("tessaform: x"); }, "tessaform: x"},
        FailureCase{"SampleFailureWithItsLine",
                    []() -> std::string {
                      // Name, line and message are joined by colons: "a.xml", 3 and "bad" give
                      // "a.xml:3: bad".
                      throw SampleFailure{"a.xml", 3, "bad"};
                    },
                    "tessaform: a.xml:3: bad"},
        FailureCase{"SampleFailureBeforeAnyLine",
                    []() -> std::string {
                      throw SampleFailure{"a.xml", 0, "gone"};
                    },
                    "tessaform: a.xml: gone"},
        FailureCase{"OutOfMemory", []() -> std::string { throw std::bad_alloc(); },
                    "tessaform: out of memory"},
        // Before the catch-all, this one ended in std::terminate.
        FailureCase{"LogicError", []() -> std::string { throw std::out_of_range("vector::at"); },
                    "tessaform: unexpected error: vector::at"},
        FailureCase{"NoStandardException", []() -> std::string { throw 7; },
                    "tessaform: unexpected error"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Two outcomes without files pass as equal, so a caller has to check `failure` too. The files are
// compared by position, which makes their order part of the result.
void ExpectSameFiles(const TypedOutcome& a, const TypedOutcome& b) {
  // Fatal, because the loop indexes `b` by the size of `a`; it leaves this helper only, and the
  // calling test goes on.
  ASSERT_EQ(a.files.size(), b.files.size());
  for (std::size_t i = 0; i < a.files.size(); ++i) {
    EXPECT_EQ(a.files[i].name, b.files[i].name);
    EXPECT_EQ(a.files[i].content, b.files[i].content);
  }
}

struct SamplesCase {
  const char* name;
  std::vector<std::string> contents;
  std::string failure;  // after the failing sample's name, or "" for success
  // Index in `contents` of the sample whose name the failure line starts with; read only when
  // `failure` is not empty.
  std::size_t failing = 0;
  bool onlyTheLine = false;  // libxml2's words here differ from version to version
};

void PrintTo(const SamplesCase& c, std::ostream* out) { *out << c.name; }

class InMemorySamplesTest : public testing::TestWithParam<SamplesCase> {};

TEST_P(InMemorySamplesTest, GiveWhatTheirFilesGive) {
  TempDir dir;
  std::vector<TypedSample> files;
  std::vector<TypedSample> inMemory;
  for (std::size_t i = 0; i < GetParam().contents.size(); ++i) {
    const std::string& contents = GetParam().contents[i];
    // The index keeps the names apart, orders0.xml and orders1.xml, so a second sample does not
    // overwrite the first.
    const std::string path = dir.Write("orders" + std::to_string(i) + ".xml", contents);
    // Without contents the generator has to read the path itself.
    files.push_back({path, std::nullopt});
    // The same path as the file's, since failure lines start with it and are compared below.
    inMemory.push_back({path, contents});
  }
  const TypedOutcome fromFiles = GenerateTypedBinding(files, {});
  const TypedOutcome fromMemory = GenerateTypedBinding(inMemory, {});
  const std::string expected =
      GetParam().failure.empty()
          ? ""
          : "tessaform: " + files[GetParam().failing].name + GetParam().failure;
  if (GetParam().onlyTheLine) {
    // rfind from position 0 can match only at the start, so a result of 0 means that the line
    // begins with `expected`.
    EXPECT_EQ(fromFiles.failure.rfind(expected, 0), 0u) << fromFiles.failure;
    EXPECT_EQ(fromFiles.failure.find('\n'), std::string::npos) << fromFiles.failure;
  } else {
    EXPECT_EQ(fromFiles.failure, expected);
  }
  // Compared whole even where only the beginning is known: both ways must fail in the same words.
  EXPECT_EQ(fromMemory.failure, fromFiles.failure);
  EXPECT_EQ(fromMemory.files.size(), expected.empty() ? 2u : 0u);
  ExpectSameFiles(fromMemory, fromFiles);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, InMemorySamplesTest,
    testing::Values(
        SamplesCase{"Several",
                    {"<orders><order id='1'><n>a</n></order><order id='2'/></orders>",
                     "<orders><order id='x' paid='true'/></orders>"},
                    ""},
        SamplesCase{
            "Latin1", {"<?xml version='1.0' encoding='ISO-8859-1'?><r a='\xe9'>\xe9</r>"}, ""},
        SamplesCase{
            "EntitiesOfItsDoctype", {"<!DOCTYPE r [<!ENTITY e 'text'>]><r><a>&e;</a></r>"}, ""},
        SamplesCase{"MixedContent",
                    {"<orders><order>one <n>two</n></order><n>1</n></orders>", "<orders/>"},
                    ""},
        SamplesCase{"NotWellFormed",
                    {"<orders>\n<order>\n</orders>\n"},
                    ":3: Opening and ending tag mismatch: order line 2 and orders"},
        // libxml2 2.9's message breaks the line before the bytes.
        SamplesCase{"NotUtf8", {"<r>\n\xe9</r>"}, ":2: ", 0, true},
        SamplesCase{"OtherDocumentElement",
                    {"<orders/>", "<?xml version='1.0'?>\n<invoices/>"},
                    ":2: its document element <invoices> is not <orders> as in ",
                    1,
                    true}),
    [](const testing::TestParamInfo<SamplesCase>& info) { return info.param.name; });

TEST(InMemorySampleTest, IsReadInsteadOfTheFileOfItsName) {
  TempDir dir;
  const std::string path = dir.Write("orders.xml", "<invoices/>");
  const std::string contents = "<orders><n>1</n></orders>";
  const TypedOutcome outcome = GenerateTypedBinding({{path, contents}}, {});
  // No such file is needed, as the contents are given. Its file name is still orders.xml, so the
  // generated names can match those of the first run.
  const TypedOutcome withoutFile = GenerateTypedBinding({{"absent/orders.xml", contents}}, {});
  EXPECT_EQ(outcome.failure, "");
  EXPECT_EQ(withoutFile.failure, "");
  EXPECT_EQ(outcome.files.size(), 2u);
  ExpectSameFiles(outcome, withoutFile);
}

// Files, names and code: the same bytes whatever the order of the samples.
TEST(InMemorySampleTest, OrderOfTheSamplesChangesNothing) {
  // One vocabulary written three ways: urn:t is bound to a prefix in two samples and is the
  // default namespace in the third, and urn:x changes its prefix from x to y.
  const std::vector<TypedSample> samples = {
      {"b/junit-report.xml",
       "<t:suite xmlns:t='urn:t' xmlns:x='urn:x'><t:case n='1'/><x:case>2</x:case></t:suite>"},
      {"a/junit-report-2.xml", "<t:suite xmlns:t='urn:t'><t:case n='x'><t:err/></t:case></t:suite>"},
      {"junit-report-3.xml", "<suite xmlns='urn:t' xmlns:y='urn:x'><y:case/><case/></suite>"}};
  const TypedOutcome given = GenerateTypedBinding(samples, {});
  // Fatal, because a failed run may have no files[0] to look at.
  ASSERT_EQ(given.failure, "");
  // Neither the directories nor the numbers -2 and -3 of the sample names show in the file name.
  EXPECT_EQ(given.files[0].name, "JunitReportBinding.h");
  std::vector<TypedSample> reordered = samples;
  for (int turn = 0; turn < 3; ++turn) {
    // Moves the first sample to the end: 1 2 3 becomes 2 3 1, then 3 1 2, and the third turn is
    // back at the given order.
    std::rotate(reordered.begin(), reordered.begin() + 1, reordered.end());
    ExpectSameFiles(GenerateTypedBinding(reordered, {}), given);
  }
}

// Markup makes two readings of the samples, and a pipe gives its contents
// to the first only.
TEST(PipedSampleTest, GivesWhatItsContentsGive) {
  const std::string contents = "<r><p>one <b>two</b></p><b><i>1</i></b></r>";
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Nobody reads yet, so the contents must fit in the pipe's buffer or this write would block;
  // they are a few dozen bytes.
  ASSERT_EQ(write(ends[1], contents.data(), contents.size()),
            static_cast<ssize_t>(contents.size()));
  // The reader sees the end of the contents only once no write end is open; left open, it would
  // wait forever.
  close(ends[1]);
  // Names the read end as a path, so that end must stay open until the generator has returned.
  const std::string path = "/dev/fd/" + std::to_string(ends[0]);
  const TypedOutcome piped = GenerateTypedBinding({{path, std::nullopt}}, {});
  close(ends[0]);
  EXPECT_EQ(piped.failure, "");
  ExpectSameFiles(piped, GenerateTypedBinding({{path, contents}}, {}));
}

// With no sample there is no name to put in the line, so it holds the reason alone.
TEST(InMemorySampleTest, NoSampleIsAFailure) {
  const TypedOutcome outcome = GenerateTypedBinding({}, {});
  EXPECT_EQ(outcome.failure, "tessaform: no sample");
  EXPECT_TRUE(outcome.files.empty());
}

}  // namespace
