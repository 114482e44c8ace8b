// The typed mode's settings as the command line hands them to the
// generator: each value in its field, in the order given, and the samples.

#include "driver/command_line.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Types = std::vector<std::pair<std::string, ValueType>>;

// One accepted command line and what must come of it. The test puts the program's name before
// `args`, parses the whole, and compares the resulting settings field by field with `expected` and
// the remaining arguments with `samples`.
struct AcceptedCase {
  const char* name;
  std::vector<std::string> args;  // after the program's name
  BindingOptions expected;
  std::vector<std::string> samples;
};

void PrintTo(const AcceptedCase& c, std::ostream* out) { *out << c.name; }

// Turns the settings into pairs of path and type, which compare with == as whole vectors. Order
// and repeats are kept, so a setting lost, doubled or moved shows up.
Types TypesOf(const BindingOptions& options) {
  Types types;
  for (const TypeSetting& setting : options.types) types.emplace_back(setting.path, setting.type);
  return types;
}

// Builds the expected settings in one expression. The three path vectors have the same type, so
// swapping two of them still compiles: the order is lists, optionals, requireds. stringsOnly keeps
// its default.
BindingOptions Options(std::string baseName, std::string cppNamespace,
                       std::vector<std::string> lists, std::vector<std::string> optionals,
                       std::vector<std::string> requireds, const Types& types) {
  BindingOptions options;
  options.baseName = std::move(baseName);
  options.cppNamespace = std::move(cppNamespace);
  options.lists = std::move(lists);
  options.optionals = std::move(optionals);
  options.requireds = std::move(requireds);
  for (const auto& [path, type] : types) options.types.push_back({path, type});
  return options;
}

class AcceptedTest : public testing::TestWithParam<AcceptedCase> {};

// Only the parser runs here: no sample is opened, so the names in the table need no files.
TEST_P(AcceptedTest, ReachesTheBindingOptions) {
  std::vector<const char*> argv = {"tessaform"};
  // Stores pointers into the strings of the test's parameter, which outlive the parse. No null
  // pointer follows the last one; the count passed below marks the end.
  for (const std::string& arg : GetParam().args) argv.push_back(arg.c_str());
  const CommandLine command = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
  // Fatal, because the typed settings mean nothing after another action; the refusal tells why the
  // parser turned the line down.
  ASSERT_EQ(command.action, Action::kGenerateTyped) << command.refusal;
  const BindingOptions& got = command.typed.binding;
  const BindingOptions& expected = GetParam().expected;
  EXPECT_EQ(got.baseName, expected.baseName);
  EXPECT_EQ(got.cppNamespace, expected.cppNamespace);
  EXPECT_EQ(got.lists, expected.lists);
  EXPECT_EQ(got.optionals, expected.optionals);
  EXPECT_EQ(got.requireds, expected.requireds);
  EXPECT_EQ(TypesOf(got), TypesOf(expected));
  // No case in the table passes --strings, so it must stay off.
  EXPECT_FALSE(got.stringsOnly);
  EXPECT_EQ(command.typed.samples, GetParam().samples);
}

// Single settings and repeated ones differ: the last --name or --namespace wins, while paths and
// types add up in their order. A type given twice alike, as for /r/count, is accepted and kept
// twice. After "--" an argument such as --odd.xml is a sample. The accented names are split into
// adjacent literals because a hex escape takes every hex digit that follows: without the split,
// the "e" of "es" would join \xA9.
INSTANTIATE_TEST_SUITE_P(
    Settings, AcceptedTest,
    testing::Values(
        AcceptedCase{"NoSettings", {"--typed", "pom.xml"}, {}, {"pom.xml"}},
        AcceptedCase{"BaseNameOfEveryKindOfCharacter",
                     {"--typed", "--name", "Maven-pom_4.0", "a.xml", "b.xml"},
                     Options("Maven-pom_4.0", "", {}, {}, {}, {}),
                     {"a.xml", "b.xml"}},
        AcceptedCase{"LastBaseNameAndNamespaceHold",
                     {"--typed", "--name", "a", "--namespace", "x", "--name", "b", "--namespace",
                      "shop::orders", "--", "--odd.xml"},
                     Options("b", "shop::orders", {}, {}, {}, {}),
                     {"--odd.xml"}},
        AcceptedCase{
            "PathsRepeatInTheirOrder",
            {"--typed", "--optional", "/project/dependencies/dependency/version", "--required",
             "/svg/rect/@rx", "--optional", "/project/@schemaLocation", "--list",
             "/project/modules/module", "--required", "/svg", "pom.xml"},
            Options("", "", {"/project/modules/module"},
                    {"/project/dependencies/dependency/version", "/project/@schemaLocation"},
                    {"/svg/rect/@rx", "/svg"}, {}),
            {"pom.xml"}},
        // NCName characters beyond letters and digits, and beyond ASCII.
        AcceptedCase{"StepsOfAnyXmlName",
                     {"--typed", "--optional", "/r/_a.b-c", "--required",
                      "/donn\xC3\xA9"
                      "es/\xC3\xA9l\xC3\xA9ment/@\xE5\x90\x8D",
                      "r.xml"},
                     Options("", "", {}, {"/r/_a.b-c"},
                             {"/donn\xC3\xA9"
                              "es/\xC3\xA9l\xC3\xA9ment/@\xE5\x90\x8D"},
                             {}),
                     {"r.xml"}},
        AcceptedCase{"EachTypeByItsWord",
                     {"--typed", "--type", "/project/version=string", "--type", "/r/count=integer",
                      "--type", "/r/price/@amount=decimal", "--type", "/r/flag=boolean", "--type",
                      "/r/count=integer", "r.xml"},
                     Options("", "", {}, {}, {},
                             {{"/project/version", ValueType::kString},
                              {"/r/count", ValueType::kInt64},
                              {"/r/price/@amount", ValueType::kDouble},
                              {"/r/flag", ValueType::kBool},
                              {"/r/count", ValueType::kInt64}}),
                     {"r.xml"}}),
    [](const testing::TestParamInfo<AcceptedCase>& info) { return info.param.name; });

}  // namespace
