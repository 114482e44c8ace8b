// The leaf dump goes to a pipe in blocks of 1 MiB. Lines longer than a
// block, and lines that a block boundary cuts, must still arrive whole.

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

constexpr std::size_t kBlock = std::size_t{1} << 20;

// Text whose period, 37, shares no factor with the block size, so that a
// byte lost or doubled anywhere shows.
std::string Text(std::size_t size) {
  const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789_";
  std::string text(size, ' ');
  for (std::size_t i = 0; i < size; ++i) text[i] = kAlphabet[i % (sizeof kAlphabet - 1)];
  return text;
}

std::string Sample(const std::string& a, const std::string& b) {
  return "<r><a>" + a + "</a><b>" + b + "</b></r>";
}

std::string Dump(const std::string& a, const std::string& b) {
  return "/r/a\n" + a + "\n/r/b\n" + b + "\n";
}

struct PipedRun {
  std::string out;
  std::string err;
  std::string status;
};

// Runs the executable on `sample` with its standard output into a pipe.
PipedRun RunIntoPipe(const std::string& sample) {
  TempDir dir;
  dir.Write("sample.xml", sample);
  const RunResult shell =
      RunProgram("/bin/sh", {"-c", "{ \"$0\" sample.xml; echo $? >status; } | cat", TESSAFORM_EXE},
                 dir.path());
  return {shell.out, shell.err, ReadFile(dir.path() + "/status")};
}

// Where two long texts first differ, for a readable failure.
std::string FirstDifference(const std::string& got, const std::string& want) {
  std::size_t at = 0;
  while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
  return "first difference at byte " + std::to_string(at) + " of " + std::to_string(want.size()) +
         ", got " + std::to_string(got.size()) + " bytes";
}

void ExpectDump(const std::string& a, const std::string& b) {
  const PipedRun run = RunIntoPipe(Sample(a, b));
  const std::string want = Dump(a, b);
  EXPECT_TRUE(run.out == want) << FirstDifference(run.out, want);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, "0\n");
}

struct LongValueCase {
  const char* name;
  std::size_t size;
};

void PrintTo(const LongValueCase& c, std::ostream* out) { *out << c.name; }

class LongValueDumpTest : public testing::TestWithParam<LongValueCase> {};

TEST_P(LongValueDumpTest, ArrivesWholeWithItsPath) { ExpectDump(Text(GetParam().size), "end"); }

INSTANTIATE_TEST_SUITE_P(Values, LongValueDumpTest,
                         testing::Values(LongValueCase{"TwoMiB", 2 * kBlock},
                                         LongValueCase{"OneBlock", kBlock},
                                         LongValueCase{"OneBlockAndAByte", kBlock + 1}),
                         [](const testing::TestParamInfo<LongValueCase>& info) {
                           return info.param.name;
                         });

// The parameter is how many bytes of the block are left for the line
// "/r/b": from none to all of it and its line end.
class BoundaryDumpTest : public testing::TestWithParam<std::size_t> {};

TEST_P(BoundaryDumpTest, PathAcrossTheBoundaryArrivesWhole) {
  const std::size_t before = std::string("/r/a\n").size() + 1;  // and the line end of a
  ExpectDump(Text(kBlock - before - GetParam()), "end");
}

INSTANTIATE_TEST_SUITE_P(BytesLeft, BoundaryDumpTest, testing::Range<std::size_t>(0, 6));

}  // namespace
