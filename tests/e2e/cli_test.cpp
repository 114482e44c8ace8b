// Runs the built executable the way a user does and checks what it prints,
// its exit status, and that it writes nothing to standard error.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "support/test_support.h"

namespace {

const char kConfigSample[] = R"(<?xml version="1.0"?>
<config>
  <name>demo</name>
  <version>1.0</version>
  <items>
    <item><id>1</id><label>First</label></item>
    <item><id>2</id><label>Second</label></item>
  </items>
</config>
)";

const char kConfigDump[] =
    "/config/name\ndemo\n/config/version\n1.0\n"
    "/config/items/item/id\n1\n/config/items/item/label\nFirst\n"
    "/config/items/item/id\n2\n/config/items/item/label\nSecond\n";

const char kSecret[] = "TOP-SECRET-CONTENT";

struct CliCase {
  const char* name;
  // Prepares the working directory and returns the arguments. The run must
  // never open a file whose name holds ".secret".
  std::function<std::vector<std::string>(const TempDir&)> setUp;
  std::string out;
  int status;  // after 0, SampleParser.h and SampleParser.cpp are new; after 1, no file is
};

void PrintTo(const CliCase& c, std::ostream* out) { *out << c.name; }

class CliTest : public testing::TestWithParam<CliCase> {};

TEST_P(CliTest, PrintsDumpOrOneMessage) {
  TempDir dir;
  const std::vector<std::string> args = GetParam().setUp(dir);
  const std::vector<std::string> before = ListDir(dir.path());
  std::vector<std::string> guarded;
  for (const std::string& name : before) {
    if (name.find(".secret") != std::string::npos) guarded.push_back(dir.path() + "/" + name);
  }
  OpenWatch watch(guarded);
  const RunResult result = RunProgram(TESSAFORM_EXE, args, dir.path());
  EXPECT_EQ(watch.Opened(), std::vector<std::string>{}) << "files outside the sample were opened";
  EXPECT_EQ(result.out, GetParam().out);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, GetParam().status);
  std::vector<std::string> after = before;
  if (GetParam().status == 0) {
    after.insert(after.end(), {"SampleParser.cpp", "SampleParser.h"});
    std::sort(after.begin(), after.end());
  }
  EXPECT_EQ(ListDir(dir.path()), after);
  for (const std::string& name : ListDir(dir.path())) {
    if (name.find(".secret") == std::string::npos) {
      EXPECT_EQ(ReadFile(dir.path() + "/" + name).find(kSecret), std::string::npos) << name;
    }
  }
  EXPECT_EQ(result.out.find(kSecret), std::string::npos);
}

std::vector<std::string> Sample(const TempDir& dir, const std::string& xml) {
  dir.Write("sample.xml", xml);
  return {"sample.xml"};
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CliTest,
    testing::Values(
        CliCase{"NoArgument", [](const TempDir&) { return std::vector<std::string>{}; },
                "XML file not exist !\n\n", 1},
        CliCase{"EmptyArgument", [](const TempDir&) { return std::vector<std::string>{""}; },
                "XML file not exist !\n\n", 1},
        CliCase{"MissingFile",
                [](const TempDir&) { return std::vector<std::string>{"missing.xml"}; },
                "XML file not exist !\n\n", 1},
        CliCase{"Directory",
                [](const TempDir& dir) {
                  mkdir((dir.path() + "/sub.xml").c_str(), 0755);
                  return std::vector<std::string>{"sub.xml"};
                },
                "XML file not exist !\n\n", 1},
        CliCase{"NotWellFormed",
                [](const TempDir& dir) { return Sample(dir, "<config><a></config>"); },
                "Fail to load XML Doc !\n\n", 1},
        CliCase{"EmptyFile", [](const TempDir& dir) { return Sample(dir, ""); },
                "Fail to load XML Doc !\n\n", 1},
        CliCase{"ConfigSample", [](const TempDir& dir) { return Sample(dir, kConfigSample); },
                kConfigDump, 0},
        CliCase{"AbsolutePathAndExtraArguments",
                [](const TempDir& dir) {
                  return std::vector<std::string>{dir.Write("sample.xml", kConfigSample), "x", ""};
                },
                kConfigDump, 0},
        CliCase{"ReadOnlyFile",
                [](const TempDir& dir) {
                  std::vector<std::string> args = Sample(dir, kConfigSample);
                  chmod((dir.path() + "/sample.xml").c_str(), 0444);
                  return args;
                },
                kConfigDump, 0},
        CliCase{"UnreachableExternalDtdIsNotFetched",
                [](const TempDir& dir) {
                  return Sample(dir,
                                "<!DOCTYPE config SYSTEM 'http://127.0.0.1:9/none.dtd'>"
                                "<config><a>1</a></config>");
                },
                "/config/a\n1\n", 0},
        CliCase{"LocalExternalDtdIsNotRead",
                [](const TempDir& dir) {
                  dir.Write("defs.secret.dtd", "<!ENTITY leak 'TOP-SECRET-CONTENT'>");
                  return Sample(
                      dir, "<!DOCTYPE config SYSTEM 'defs.secret.dtd'><config><a>1</a></config>");
                },
                "/config/a\n1\n", 0},
        CliCase{"ExternalEntityIsNotRead",
                [](const TempDir& dir) {
                  dir.Write("ext.secret", kSecret);
                  return Sample(dir,
                                "<!DOCTYPE r [<!ENTITY ext SYSTEM 'ext.secret'>"
                                "<!ENTITY int 'inner'>]><r><a>&ext;</a><b>&int;</b></r>");
                },
                "/r/a\n\n/r/b\ninner\n", 0},
        CliCase{"ExternalParameterEntityIsNotRead",
                [](const TempDir& dir) {
                  dir.Write("pe.secret", std::string("<!ENTITY leak '") + kSecret + "'>");
                  return Sample(dir,
                                "<!DOCTYPE r [<!ENTITY % pe SYSTEM 'pe.secret'> %pe;]>"
                                "<r><a>x</a></r>");
                },
                "/r/a\nx\n", 0}),
    [](const testing::TestParamInfo<CliCase>& info) { return info.param.name; });

}  // namespace

// Past 1 MiB the executable prepares its heap for the large tree; the
// sample must still be read whole, and nothing else change.
TEST(LargeSampleTest, IsReadWhole) {
  TempDir dir;
  std::string xml = "<r>";
  std::string dump;
  for (int i = 0; xml.size() <= (17 << 20); ++i) {
    const std::string label = "label number " + std::to_string(i) + " of a large sample";
    xml += "<item><label>" + label + "</label></item>\n";
    dump += "/r/item/label\n" + label + "\n";
  }
  xml += "</r>";
  const RunResult result = RunProgram(TESSAFORM_EXE, {dir.Write("sample.xml", xml)}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_TRUE(result.out == dump) << "the dump differs, " << result.out.size() << " bytes against "
                                  << dump.size();
  EXPECT_EQ(ListDir(dir.path()),
            (std::vector<std::string>{"SampleParser.cpp", "SampleParser.h", "sample.xml"}));
}
