// The built executable under valgrind's memcheck, on a normal run and on
// every way a run can fail: no invalid access and no leak on any path.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "support/test_support.h"

namespace {

// One run and the exit status the program itself must give. The values stay apart from 99, which
// RunUnderValgrind reserves for errors that memcheck finds.
struct ValgrindCase {
  const char* name;
  std::function<std::vector<std::string>(const TempDir&)> setUp;  // the arguments
  int status;
};

// Shows a failing case by its name instead of its bytes.
void PrintTo(const ValgrindCase& c, std::ostream* out) { *out << c.name; }

class ValgrindTest : public testing::TestWithParam<ValgrindCase> {};

// Valgrind is the program that is started, so its own options come first, then the tested
// executable, then the arguments meant for that executable.
RunResult RunUnderValgrind(const std::string& valgrind, const std::vector<std::string>& args,
                           const std::string& workDir) {
  // With --quiet valgrind prints nothing unless it has something to report, which lets the test
  // demand an empty error stream. Memory that is still reachable at exit is neither shown nor
  // counted as an error.
  std::vector<std::string> all = {"--quiet",
                                  "--leak-check=full",
                                  "--show-leak-kinds=definite,indirect,possible",
                                  "--errors-for-leak-kinds=definite,indirect,possible",
                                  "--error-exitcode=99",
                                  TESSAFORM_EXE};
  all.insert(all.end(), args.begin(), args.end());
  return RunProgram(valgrind, all, workDir);
}

// Why valgrind cannot check this build here, or "" when it can. An older
// valgrind cannot read the debug information of a newer compiler.
std::string ValgrindUnusableReason(const std::string& valgrind) {
  // This has to come first, since the trial run below needs a program to start.
  if (valgrind.empty()) return "valgrind is not installed";
  TempDir dir;
  // A trial run without arguments. Only its error text matters here, so the status 1 that such a
  // run ends with is ignored.
  const std::string err = RunUnderValgrind(valgrind, {}, dir.path()).err;
  if (err.find("debuginfo reader") != std::string::npos)
    return "this valgrind cannot read the debug information of this build";
  // Other messages do not count as a reason to skip, so the cases themselves will report them.
  return "";
}

TEST_P(ValgrindTest, NoErrorsAndNoLeaks) {
#ifdef TESSAFORM_SANITIZED
  // The macro returns from the test, so nothing below it runs in such a build.
  GTEST_SKIP() << "a sanitized build cannot run under valgrind";
#endif
  // Both statics are set once per process, by the first case that gets here, so the trial run is
  // not repeated for each case. The second reads the first and must follow it.
  static const std::string valgrind = FindOnPath("valgrind");
  static const std::string unusable = ValgrindUnusableReason(valgrind);
  if (!unusable.empty()) GTEST_SKIP() << unusable;
  TempDir dir;
  const RunResult result = RunUnderValgrind(valgrind, GetParam().setUp(dir), dir.path());
  // The error text is attached because it holds the report of valgrind when the status is 99.
  EXPECT_EQ(result.status, GetParam().status) << result.err;
  EXPECT_EQ(result.err, "");
}

// Brings together a repeated element, a comment and text mixed with an element.
const char kSample[] =
    "<config><name>demo</name><items><item><id>1</id></item>"
    "<item><id>2</id></item></items><!--c--><t>a<b/>c</t></config>";

INSTANTIATE_TEST_SUITE_P(
    Runs, ValgrindTest,
    testing::Values(
        ValgrindCase{"Success",
                     [](const TempDir& dir) {
                       return std::vector<std::string>{dir.Write("config.xml", kSample)};
                     },
                     0},
        ValgrindCase{"NoArgument", [](const TempDir&) { return std::vector<std::string>{}; }, 1},
        ValgrindCase{"NotWellFormed",
                     [](const TempDir& dir) {
                       // The element a is still open when config is closed.
                       return std::vector<std::string>{
                           dir.Write("bad.xml", "<config><a></config>")};
                     },
                     1},
        ValgrindCase{"EntityBomb",
                     [](const TempDir& dir) {
                       return std::vector<std::string>{dir.Write("bomb.xml", EntityBomb())};
                     },
                     1},
        ValgrindCase{"HeaderCannotBeWritten",
                     [](const TempDir& dir) {
                       // A directory takes the name of the header, so no file can be put there,
                       // even by a user who ignores permission bits.
                       mkdir((dir.path() + "/ConfigParser.h").c_str(), 0755);
                       return std::vector<std::string>{dir.Write("config.xml", kSample)};
                     },
                     1}),
    [](const testing::TestParamInfo<ValgrindCase>& info) { return info.param.name; });

}  // namespace
