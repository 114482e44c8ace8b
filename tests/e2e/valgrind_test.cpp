// The built executable under valgrind's memcheck, on a normal run and on
// every way a run can fail: no invalid access and no leak on any path.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "support/test_support.h"

namespace {

struct ValgrindCase {
  const char* name;
  std::function<std::vector<std::string>(const TempDir&)> setUp;  // the arguments
  int status;
};

void PrintTo(const ValgrindCase& c, std::ostream* out) { *out << c.name; }

class ValgrindTest : public testing::TestWithParam<ValgrindCase> {};

TEST_P(ValgrindTest, NoErrorsAndNoLeaks) {
#ifdef TESSAFORM_SANITIZED
  GTEST_SKIP() << "a sanitized build cannot run under valgrind";
#endif
  if (access("/usr/bin/valgrind", X_OK) != 0) GTEST_SKIP() << "valgrind is not installed";
  TempDir dir;
  std::vector<std::string> args = {"--quiet",
                                   "--leak-check=full",
                                   "--show-leak-kinds=definite,indirect,possible",
                                   "--errors-for-leak-kinds=definite,indirect,possible",
                                   "--error-exitcode=99",
                                   TESSAFORM_EXE};
  for (const std::string& arg : GetParam().setUp(dir)) args.push_back(arg);
  const RunResult result = RunProgram("/usr/bin/valgrind", args, dir.path());
  EXPECT_EQ(result.status, GetParam().status) << result.err;
  EXPECT_EQ(result.err, "");
}

const char kSample[] =
    "<config><name>demo</name><items><item><id>1</id></item>"
    "<item><id>2</id></item></items><!--c--><t>a<b/>c</t></config>";

// Nine levels of ten references each: refused by the parser's limits.
std::string EntityBomb() {
  std::string xml = "<!DOCTYPE r [<!ENTITY a0 'x'>";
  for (int i = 1; i < 10; ++i) {
    xml += "<!ENTITY a" + std::to_string(i) + " '";
    for (int j = 0; j < 10; ++j) xml += "&a" + std::to_string(i - 1) + ";";
    xml += "'>";
  }
  return xml + "]><r>&a9;</r>";
}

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
                       mkdir((dir.path() + "/ConfigParser.h").c_str(), 0755);
                       return std::vector<std::string>{dir.Write("config.xml", kSample)};
                     },
                     1}),
    [](const testing::TestParamInfo<ValgrindCase>& info) { return info.param.name; });

}  // namespace
