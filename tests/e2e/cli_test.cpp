// Runs the built executable the way a user does and checks what it prints,
// its exit status, and that it writes nothing to standard error.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "support/test_support.h"

namespace {

// Each test makes a temporary directory, runs TESSAFORM_EXE in it through RunProgram and compares
// output, status and the directory's listing. CliTest covers the runs that take a sample,
// AnswerTest those that answer or refuse from the arguments alone, and ClassNameTest holds the
// printed class name against the generated header. Where a file must stay unread, its name holds
// ".secret" and an OpenWatch is set up after the file is written and before the program starts.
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

// What kConfigSample must print: for each element with text its path on one line and its text on
// the next, in document order. Elements that hold only other elements have no entry, the white
// space between tags is dropped, and the two items share their paths, without an index.
const char kConfigDump[] =
    "/config/name\ndemo\n/config/version\n1.0\n"
    "/config/items/item/id\n1\n/config/items/item/label\nFirst\n"
    "/config/items/item/id\n2\n/config/items/item/label\nSecond\n";

// Marks the contents of files that must stay unread. It may turn up neither in the output nor in a
// file whose name lacks ".secret".
const char kSecret[] = "TOP-SECRET-CONTENT";

struct CliCase {
  const char* name;
  // Prepares the working directory and returns the arguments. The run must
  // never open a file whose name holds ".secret".
  std::function<std::vector<std::string>(const TempDir&)> setUp;
  // The whole of standard output, with its line ends; messages of failed runs are expected here
  // too, since standard error must stay empty.
  std::string out;
  int status;  // after 0, SampleParser.h and SampleParser.cpp are new; after 1, no file is
};

void PrintTo(const CliCase& c, std::ostream* out) { *out << c.name; }

class CliTest : public testing::TestWithParam<CliCase> {};

TEST_P(CliTest, PrintsDumpOrOneMessage) {
  TempDir dir;
  // Comes first, since it creates the files that the listing and the watch below rely on.
  const std::vector<std::string> args = GetParam().setUp(dir);
  const std::vector<std::string> before = ListDir(dir.path());
  std::vector<std::string> guarded;
  for (const std::string& name : before) {
    // The watch takes full paths, while the listing gives bare names.
    if (name.find(".secret") != std::string::npos) guarded.push_back(dir.path() + "/" + name);
  }
  OpenWatch watch(guarded);
  const RunResult result = RunProgram(TESSAFORM_EXE, args, dir.path());
  // Checked before the loop below, in which the test itself reads files of this directory.
  EXPECT_EQ(watch.Opened(), std::vector<std::string>{}) << "files outside the sample were opened";
  EXPECT_EQ(result.out, GetParam().out);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, GetParam().status);
  std::vector<std::string> after = before;
  // A successful run adds exactly two files to the listing. They are sorted in because the listing
  // is compared in order, where "SampleParser.h" comes before "sample.xml": capitals sort before
  // small letters.
  if (GetParam().status == 0) {
    after.insert(after.end(), {"SampleParser.cpp", "SampleParser.h"});
    std::sort(after.begin(), after.end());
  }
  EXPECT_EQ(ListDir(dir.path()), after);
  for (const std::string& name : ListDir(dir.path())) {
    // The guarded files hold the marker on purpose, so the search leaves them out and covers the
    // sample and what the run has written.
    if (name.find(".secret") == std::string::npos) {
      EXPECT_EQ(ReadFile(dir.path() + "/" + name).find(kSecret), std::string::npos) << name;
    }
  }
  EXPECT_EQ(result.out.find(kSecret), std::string::npos);
}

// The fixed name is what makes the generated files SampleParser.h and SampleParser.cpp, as the
// test expects after status 0. The argument is relative, so it also relies on the program running
// in `dir`.
std::vector<std::string> Sample(const TempDir& dir, const std::string& xml) {
  dir.Write("sample.xml", xml);
  return {"sample.xml"};
}

// Two messages tell the failures apart. A sample that is absent, not named or a directory "does
// not exist"; one that is there but cannot be parsed, an empty file included, fails to load. Both
// end with status 1 and leave no new file. The cases with a DTD or an entity expect success: what
// lies outside the sample is passed over, not reported.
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
                  // The name ends in .xml, so nothing but its being a directory can turn it down.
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
                  // Write returns the full path, used here as the argument; the word and the empty
                  // string after it must change nothing.
                  return std::vector<std::string>{dir.Write("sample.xml", kConfigSample), "x", ""};
                },
                kConfigDump, 0},
        CliCase{"ReadOnlyFile",
                [](const TempDir& dir) {
                  std::vector<std::string> args = Sample(dir, kConfigSample);
                  // Made read-only after it is written; the run must not need write permission for
                  // its sample.
                  chmod((dir.path() + "/sample.xml").c_str(), 0444);
                  return args;
                },
                kConfigDump, 0},
        CliCase{"UnreachableExternalDtdIsNotFetched",
                [](const TempDir& dir) {
                  // The body uses nothing that the DTD would declare, so the dump is complete
                  // without it, and a failed fetch would have to leave no trace on standard error.
                  return Sample(dir,
                                "<!DOCTYPE config SYSTEM 'http://127.0.0.1:9/none.dtd'>"
                                "<config><a>1</a></config>");
                },
                "/config/a\n1\n", 0},
        CliCase{"LocalExternalDtdIsNotRead",
                [](const TempDir& dir) {
                  // The document never uses the entity, so the dump would look the same if the DTD
                  // were read. It is the watch on the ".secret" name that tells.
                  dir.Write("defs.secret.dtd", "<!ENTITY leak 'TOP-SECRET-CONTENT'>");
                  return Sample(
                      dir, "<!DOCTYPE config SYSTEM 'defs.secret.dtd'><config><a>1</a></config>");
                },
                "/config/a\n1\n", 0},
        CliCase{"ExternalEntityIsNotRead",
                [](const TempDir& dir) {
                  // The two entities show the border: &ext; names a file and gives an empty text,
                  // hence the blank line after /r/a, while &int; is declared in the sample itself
                  // and gives "inner".
                  dir.Write("ext.secret", kSecret);
                  return Sample(dir,
                                "<!DOCTYPE r [<!ENTITY ext SYSTEM 'ext.secret'>"
                                "<!ENTITY int 'inner'>]><r><a>&ext;</a><b>&int;</b></r>");
                },
                "/r/a\n\n/r/b\ninner\n", 0},
        CliCase{"ExternalParameterEntityIsNotRead",
                [](const TempDir& dir) {
                  // %pe; is used right inside the DOCTYPE, where a parser that loads external
                  // entities would open the file. The body needs none of it, so again the watch
                  // decides.
                  dir.Write("pe.secret", std::string("<!ENTITY leak '") + kSecret + "'>");
                  return Sample(dir,
                                "<!DOCTYPE r [<!ENTITY % pe SYSTEM 'pe.secret'> %pe;]>"
                                "<r><a>x</a></r>");
                },
                "/r/a\nx\n", 0},
        // The sample is the first argument that does not start with "--", or
        // the first after "--"; what follows it is ignored, options included.
        CliCase{"OptionsAfterSampleAreIgnored",
                [](const TempDir& dir) {
                  // Called for the file alone; the arguments are spelled out below because options
                  // follow the sample.
                  Sample(dir, kConfigSample);
                  return std::vector<std::string>{"sample.xml", "--frobnicate", "--help",
                                                  "--class-name"};
                },
                kConfigDump, 0},
        CliCase{"SingleDashIsSample",
                [](const TempDir&) { return std::vector<std::string>{"-x.xml"}; },
                "XML file not exist !\n\n", 1},
        CliCase{"DoubleDashAlone", [](const TempDir&) { return std::vector<std::string>{"--"}; },
                "XML file not exist !\n\n", 1},
        CliCase{"DoubleDashBeforeMissingFile",
                [](const TempDir&) {
                  // No such file is made. The message about a missing file, rather than a refusal
                  // of an unknown option, shows that "--odd.xml" was taken as the sample.
                  return std::vector<std::string>{"--", "--odd.xml"};
                },
                "XML file not exist !\n\n", 1},
        CliCase{"DoubleDashBeforeSample",
                [](const TempDir& dir) {
                  // The directory has to be there before the sample is written into it. The
                  // expected listing has SampleParser.h and SampleParser.cpp directly in `dir`, so
                  // the output goes to the working directory and not beside the sample.
                  mkdir((dir.path() + "/--odd").c_str(), 0755);
                  dir.Write("--odd/sample.xml", kConfigSample);
                  return std::vector<std::string>{"--", "--odd/sample.xml", "--version"};
                },
                kConfigDump, 0}),
    [](const testing::TestParamInfo<CliCase>& info) { return info.param.name; });

// The options that answer from the command line alone. Each run takes place
// beside this sample, which it must neither open nor replace.
const char kGuardedSample[] = "sample.secret.xml";

// Runs the executable in `dir` and checks that it opened no sample, wrote no
// file and printed nothing on standard error.
RunResult RunWithoutReading(const TempDir& dir, const std::vector<std::string>& args) {
  // The caller has to write the guarded sample before this, so that it is in the listing and there
  // to be watched.
  const std::vector<std::string> before = ListDir(dir.path());
  OpenWatch watch({dir.path() + "/" + kGuardedSample});
  const RunResult result = RunProgram(TESSAFORM_EXE, args, dir.path());
  EXPECT_EQ(watch.Opened(), std::vector<std::string>{}) << "the sample was opened";
  // Equal listings mean that no file was added and none removed. Output and status are left to the
  // caller.
  EXPECT_EQ(ListDir(dir.path()), before);
  EXPECT_EQ(result.err, "");
  return result;
}

// Frames a reason the way the program does: "--type needs a value" becomes "tessaform: --type
// needs a value (tessaform --help lists the options)" and a line end. Refusals go to standard
// output, as RunWithoutReading expects nothing on standard error.
std::string Refusal(const std::string& reason) {
  return "tessaform: " + reason + " (tessaform --help lists the options)\n";
}

// Needs no function to prepare the directory, unlike CliCase, because the test writes the same
// guarded sample for every case.
struct AnswerCase {
  const char* name;
  std::vector<std::string> args;
  std::string out;
  int status;
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

class AnswerTest : public testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerTest, PrintsOneLineWithoutReadingTheSample) {
  TempDir dir;
  // A sample that would parse well: a run that took it by mistake would print a dump and write
  // files instead of failing quietly.
  dir.Write(kGuardedSample, kConfigSample);
  const RunResult result = RunWithoutReading(dir, GetParam().args);
  EXPECT_EQ(result.out, GetParam().out);
  EXPECT_EQ(result.status, GetParam().status);
}

// Starts from a std::string, since two string literals cannot be joined with +.
const std::string kVersionLine = std::string("tessaform ") + TESSAFORM_VERSION + "\n";

// Options are checked up to the sample before one of them is answered: --version followed by
// --frobnicate is refused, while --frobnicate after the sample is ignored. --class-name works on
// the name alone, so a missing file will do, and sample.secret.xml gives CSampleParser because the
// stem ends at the first dot.
INSTANTIATE_TEST_SUITE_P(
    Options, AnswerTest,
    testing::Values(
        AnswerCase{"Version", {"--version"}, kVersionLine, 0},
        AnswerCase{"VersionBeforeSample", {"--version", kGuardedSample}, kVersionLine, 0},
        AnswerCase{"UnknownOption", {"--frobnicate"}, Refusal("unknown option --frobnicate"), 1},
        AnswerCase{"UnknownOptionBeforeSample",
                   {"--frobnicate", kGuardedSample},
                   Refusal("unknown option --frobnicate"),
                   1},
        AnswerCase{"UnknownOptionAfterKnownOne",
                   {"--version", "--frobnicate"},
                   Refusal("unknown option --frobnicate"),
                   1},
        AnswerCase{"ValueJoinedByEqualsIsUnknown",
                   {"--class-name=sample.secret.xml"},
                   Refusal("unknown option --class-name=sample.secret.xml"),
                   1},
        AnswerCase{"ClassNameOfSample", {"--class-name", kGuardedSample}, "CSampleParser\n", 0},
        AnswerCase{"ClassNameOfMissingFile",
                   {"--class-name", "nowhere/my-config.xml"},
                   "CMy_configParser\n",
                   0},
        // "--odd" keeps its case; each '-' is no identifier character.
        AnswerCase{
            "ClassNameAfterDoubleDash", {"--class-name", "--", "--odd.xml"}, "C__oddParser\n", 0},
        AnswerCase{"ClassNameIgnoresFurtherArguments",
                   {"--class-name", kGuardedSample, "--frobnicate", "other.xml"},
                   "CSampleParser\n",
                   0},
        AnswerCase{
            "ClassNameWithoutSample", {"--class-name"}, Refusal("--class-name needs a sample"), 1},
        AnswerCase{"ClassNameWithOnlyDoubleDash",
                   {"--class-name", "--"},
                   Refusal("--class-name needs a sample"),
                   1}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

// The typed mode's settings, refused before any sample is read, each saying
// why. The lines are the rules of a base name, a path and a type spelled out.
const std::string kPathStart =
    " does not start with /: a path goes from the document element down, as /orders/order/@id";
// Ends each refusal about a type. The words are matched in their exact case, so "String" is
// refused like "float".
const std::string kTypeChoice = ": TYPE is string, integer, decimal or boolean";
const std::string kBaseNameCharacters =
    ": a base name names files and a namespace, so it takes ASCII letters, digits, -, _ and . "
    "only";

// Puts the settings between --typed and the guarded sample, so Typed({"--name", "2x"}) runs as
// --typed --name 2x sample.secret.xml. The line is complete but for the setting under test, so a
// refusal can come from that setting only.
std::vector<std::string> Typed(std::initializer_list<std::string> settings) {
  std::vector<std::string> args = {"--typed"};
  args.insert(args.end(), settings);
  args.push_back(kGuardedSample);
  return args;
}

// Each refusal repeats the option and its value, then the reason. An empty value is shown as ""
// and each line-break character as one space, so "a\r\nb" appears with two spaces between a and b.
// --type is split at its last =: "/a=b=string" has the path /a=b and the type string, and it is
// the path that fails. Settings that contradict each other are found even with others between
// them, and the line names the path that both share.
INSTANTIATE_TEST_SUITE_P(
    TypedRefusals, AnswerTest,
    testing::Values(
        AnswerCase{"NameStartsWithADigit", Typed({"--name", "2024-report"}),
                   Refusal("--name 2024-report does not start with an ASCII letter"), 1},
        AnswerCase{"NameEmpty", Typed({"--name", ""}),
                   Refusal("--name \"\" does not start with an ASCII letter"), 1},
        AnswerCase{"NameWithADirectory", Typed({"--name", "out/report"}),
                   Refusal("--name out/report holds '/'" + kBaseNameCharacters), 1},
        AnswerCase{"NameWithASpace", Typed({"--name", "my report"}),
                   Refusal("--name my report holds a space" + kBaseNameCharacters), 1},
        AnswerCase{"NameBeyondAscii", Typed({"--name", "caf\xC3\xA9"}),
                   Refusal("--name caf\xC3\xA9 holds a character beyond printable ASCII" +
                           kBaseNameCharacters),
                   1},
        // The line stays one line.
        AnswerCase{
            "NameWithALineBreak", Typed({"--name", "a\r\nb"}),
            Refusal("--name a  b holds a character beyond printable ASCII" + kBaseNameCharacters),
            1},
        AnswerCase{"UnknownOptionWithALineBreak",
                   {"--x\ny", kGuardedSample},
                   Refusal("unknown option --x y"),
                   1},
        // A value is the next argument, whatever it looks like.
        AnswerCase{"NameThatLooksLikeAnOption", Typed({"--name", "--strings"}),
                   Refusal("--name --strings does not start with an ASCII letter"), 1},
        AnswerCase{"OptionalWithoutTheDocumentElement", Typed({"--optional", "version"}),
                   Refusal("--optional version" + kPathStart), 1},
        AnswerCase{"OptionalEmpty", Typed({"--optional", ""}),
                   Refusal("--optional \"\"" + kPathStart), 1},
        AnswerCase{"OptionalWithAnEmptyStep", Typed({"--optional", "/project//version"}),
                   Refusal("--optional /project//version has an empty step"), 1},
        AnswerCase{"OptionalEndingInASlash", Typed({"--optional", "/project/"}),
                   Refusal("--optional /project/ has an empty step"), 1},
        AnswerCase{"OptionalOfTheRootAlone", Typed({"--optional", "/"}),
                   Refusal("--optional / has an empty step"), 1},
        AnswerCase{"RequiredWithAPrefix", Typed({"--required", "/project/@xsi:schemaLocation"}),
                   Refusal("--required /project/@xsi:schemaLocation has the step "
                           "@xsi:schemaLocation, with a prefix: a path takes local names"),
                   1},
        AnswerCase{"RequiredStepThatIsNoXmlName", Typed({"--required", "/project/1st"}),
                   Refusal("--required /project/1st has the step 1st, which is no XML name"), 1},
        AnswerCase{"RequiredAttributeStepThatIsNoXmlName", Typed({"--required", "/svg/rect/@r x"}),
                   Refusal("--required /svg/rect/@r x has the step @r x, which is no XML name"), 1},
        AnswerCase{"OptionalAttributeBeforeTheEnd", Typed({"--optional", "/svg/@rect/rx"}),
                   Refusal("--optional /svg/@rect/rx has the attribute @rect before its end: only "
                           "the last step may be one"),
                   1},
        AnswerCase{"OptionalAtWithoutAName", Typed({"--optional", "/svg/rect/@"}),
                   Refusal("--optional /svg/rect/@ has the step @, which names no attribute"), 1},
        AnswerCase{"ListOfAnAttribute", Typed({"--list", "/svg/rect/@rx"}),
                   Refusal("--list /svg/rect/@rx names an attribute, which holds one value"), 1},
        AnswerCase{"ListWithAPrefix", Typed({"--list", "/feed/atom:entry"}),
                   Refusal("--list /feed/atom:entry has the step atom:entry, with a prefix: a path "
                           "takes local names"),
                   1},
        AnswerCase{"TypeWithoutEquals", Typed({"--type", "/project/version"}),
                   Refusal("--type /project/version has no =TYPE after its path" + kTypeChoice), 1},
        AnswerCase{"TypeUnknown", Typed({"--type", "/project/version=float"}),
                   Refusal("--type /project/version=float has the type float, which tessaform does "
                           "not know" +
                           kTypeChoice),
                   1},
        AnswerCase{"TypeInCapitals", Typed({"--type", "/project/version=String"}),
                   Refusal("--type /project/version=String has the type String, which tessaform "
                           "does not know" +
                           kTypeChoice),
                   1},
        AnswerCase{"TypeEmpty", Typed({"--type", "/project/version="}),
                   Refusal("--type /project/version= names no type after =" + kTypeChoice), 1},
        AnswerCase{"TypeOfABadPath", Typed({"--type", "version=string"}),
                   Refusal("--type version=string" + kPathStart), 1},
        // The last '=' ends the path.
        AnswerCase{"TypeWithTwoEquals", Typed({"--type", "/a=b=string"}),
                   Refusal("--type /a=b=string has the step a=b, which is no XML name"), 1},
        AnswerCase{
            "TypeWithoutItsValue", {"--typed", "--type"}, Refusal("--type needs a value"), 1},
        AnswerCase{"OptionalAndRequired",
                   Typed({"--optional", "/project/version", "--required", "/project/name",
                          "--required", "/project/version"}),
                   Refusal("/project/version is given both --optional and --required"), 1},
        AnswerCase{"TwoTypesOfOnePath",
                   Typed({"--type", "/project/version=decimal", "--type", "/project/name=string",
                          "--type", "/project/version=string"}),
                   Refusal("--type gives /project/version two types, decimal and string"), 1},
        // The first value refused is the one told.
        AnswerCase{"TwoBadValues", Typed({"--optional", "/a/", "--name", "2x"}),
                   Refusal("--optional /a/ has an empty step"), 1},
        AnswerCase{"SettingWithoutTheMode",
                   {"--strings", "--type", "/a=integer", kGuardedSample},
                   Refusal("--strings is an option of the typed mode, which needs --typed"),
                   1},
        AnswerCase{"NamespaceInStd", Typed({"--namespace", "std::orders"}),
                   Refusal("--namespace std::orders begins with std, a namespace that the "
                           "generated code uses"),
                   1},
        AnswerCase{"NamespaceOfTheRuntime", Typed({"--namespace", "tessaform"}),
                   Refusal("--namespace tessaform begins with tessaform, a namespace that the "
                           "generated code uses"),
                   1},
        AnswerCase{"NamespaceThatTheCHeadersTake", Typed({"--namespace", "system::orders"}),
                   Refusal("--namespace system::orders begins with system, which the C headers "
                           "declare in the global namespace"),
                   1},
        AnswerCase{"NamespaceWithAnEmptyPart", Typed({"--namespace", "shop::::orders"}),
                   Refusal("--namespace shop::::orders has an empty name before or after ::"), 1},
        AnswerCase{"NamespaceEndingInColons", Typed({"--namespace", "shop::"}),
                   Refusal("--namespace shop:: has an empty name before or after ::"), 1},
        AnswerCase{"NamespaceStartingWithADigit", Typed({"--namespace", "shop::2nd"}),
                   Refusal("--namespace shop::2nd holds the name 2nd, which starts with a digit"),
                   1},
        AnswerCase{
            "NamespaceThatIsAKeyword", Typed({"--namespace", "shop::class"}),
            Refusal("--namespace shop::class holds the name class, which is a C++ keyword or "
                    "a name that its headers take"),
            1},
        AnswerCase{
            "NamespaceThatIsAMacro", Typed({"--namespace", "EOF"}),
            Refusal("--namespace EOF holds the name EOF, which is a C++ keyword or a name that "
                    "its headers take"),
            1},
        AnswerCase{
            "NamespaceThatIsNoIdentifier", Typed({"--namespace", "my-shop"}),
            Refusal("--namespace my-shop holds the name my-shop, which is no C++ identifier"), 1}),
    [](const testing::TestParamInfo<AnswerCase>& info) { return info.param.name; });

TEST(HelpTest, NamesEveryOptionWithoutReadingTheSample) {
  TempDir dir;
  dir.Write(kGuardedSample, kConfigSample);
  // The sample comes after --help, so help must win over a sample that could be read.
  const RunResult result = RunWithoutReading(dir, {"--help", kGuardedSample});
  EXPECT_EQ(result.status, 0);
  // A result of 0 means that the text begins with the usage line.
  EXPECT_EQ(result.out.rfind("Usage: tessaform ", 0), 0u) << result.out;
  // The space on either side keeps a longer option from standing in for a shorter one: " --name "
  // is not found in " --namespace ", nor " --type " in " --typed ".
  for (const char* option : {" --class-name ", " --help ", " --version ", " -- ", " --typed ",
                             " --name ", " --namespace ", " --output-dir ", " --list ",
                             " --optional ", " --required ", " --type ", " --strings "}) {
    EXPECT_NE(result.out.find(option), std::string::npos) << option << " missing in\n"
                                                          << result.out;
  }
}

TEST(AnswerOutputTest, UnwritableStandardOutputFails) {
  // The three options that print an answer and succeed; with nowhere to print, the same runs must
  // end with status 1.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--help"}, {"--version"}, {"--class-name", "config.xml"}}) {
    TempDir dir;
    const RunResult result = RunProgram(TESSAFORM_EXE, args, dir.path(), [] {
      // /dev/full can be opened for writing, but each write to it fails for lack of space. As
      // output is usually buffered, the program may learn of this only when it flushes.
      const int full = open("/dev/full", O_WRONLY);
      // Leaves with 126, not 1, so that a redirect that failed is not mistaken for the expected
      // status.
      if (full < 0 || dup2(full, STDOUT_FILENO) < 0) _exit(126);
    });
    EXPECT_EQ(result.status, 1) << args[0];
    EXPECT_EQ(result.err, "") << args[0];
  }
}

// Class names spelled out from the naming rules: the file name's stem up to
// its first '.', lower-cased in all of Unicode, an ASCII first letter raised,
// "Parser" appended, each byte that no identifier may hold made '_', and a
// 'C' in front.
struct ClassNameCase {
  // Path below the temporary directory; it may hold a directory, which must have no part in the
  // class name.
  const char* sample;
  const char* className;
};

// The cases have no name of their own and are numbered by the framework, so the sample's path is
// what identifies one in a report.
void PrintTo(const ClassNameCase& c, std::ostream* out) { *out << c.sample; }

class ClassNameTest : public testing::TestWithParam<ClassNameCase> {};

// Asks for the name with --class-name first and then does a real run on the same sample, so the
// two must agree with each other and with the table.
TEST_P(ClassNameTest, IsTheClassThatTheRunWrites) {
  TempDir dir;
  // Needed by the case whose sample lies in dir/; for the others it stays empty.
  mkdir((dir.path() + "/dir").c_str(), 0755);
  const std::string sample = dir.Write(GetParam().sample, kConfigSample);
  const std::string className = GetParam().className;
  EXPECT_EQ(RunProgram(TESSAFORM_EXE, {"--class-name", sample}, dir.path()).out, className + "\n");
  // Fatal, because a run that failed leaves no header to search.
  ASSERT_EQ(RunProgram(TESSAFORM_EXE, {sample}, dir.path()).status, 0);
  std::vector<std::string> headers;
  for (const std::string& name : ListDir(dir.path())) {
    // Picks the names that end in ".h"; the size check comes first so that compare never starts
    // before the beginning of a short name.
    if (name.size() > 2 && name.compare(name.size() - 2, 2, ".h") == 0) headers.push_back(name);
  }
  // Fatal, because headers[0] is read next. The header is found by its ending, not by a name
  // worked out here.
  ASSERT_EQ(headers.size(), 1u);
  // The line break before and the CR LF after tie the match to a whole line, so a longer class
  // name with the same beginning does not pass. The generated header thus has to end its lines in
  // CR LF.
  EXPECT_NE(ReadFile(dir.path() + "/" + headers[0]).find("\nclass " + className + "\r\n"),
            std::string::npos)
      << headers[0] << " does not define " << className;
}

// In the second case the capital, bytes C3 89, becomes the small letter, C3 A9, and is not raised
// again, as only an ASCII first letter is. "Deploy.Config" is cut at its first dot, which leaves
// "deploy", raised to "Deploy".
INSTANTIATE_TEST_SUITE_P(Samples, ClassNameTest,
                         testing::Values(ClassNameCase{"my-config.xml", "CMy_configParser"},
                                         // dir/Élan.data.xml gives CélanParser.
                                         ClassNameCase{"dir/\xC3\x89lan.data.xml",
                                                       "C\xC3\xA9lanParser"},
                                         ClassNameCase{"Deploy.Config.xml", "CDeployParser"}));

}  // namespace

// Past 1 MiB the executable prepares its heap for the large tree; the
// sample must still be read whole, and nothing else change.
TEST(LargeSampleTest, IsReadWhole) {
  TempDir dir;
  std::string xml = "<r>";
  std::string dump;
  // Builds the sample and its expected dump side by side. 17 << 20 is 17 MiB, 17825792 bytes, and
  // the loop ends with the first item that goes past it, well beyond the 1 MiB mark.
  for (int i = 0; xml.size() <= (17 << 20); ++i) {
    // The number makes each label different, so an item lost, repeated or out of order changes the
    // dump.
    const std::string label = "label number " + std::to_string(i) + " of a large sample";
    // The line end between items is white space outside the labels and must not reach the dump.
    xml += "<item><label>" + label + "</label></item>\n";
    dump += "/r/item/label\n" + label + "\n";
  }
  xml += "</r>";
  const RunResult result = RunProgram(TESSAFORM_EXE, {dir.Write("sample.xml", xml)}, dir.path());
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both texts, many megabytes, on a
  // mismatch; the two sizes are reported instead.
  EXPECT_TRUE(result.out == dump) << "the dump differs, " << result.out.size() << " bytes against "
                                  << dump.size();
  // The size of the sample must not change what is written: the same two files as for a small one,
  // and nothing left over.
  EXPECT_EQ(ListDir(dir.path()),
            (std::vector<std::string>{"SampleParser.cpp", "SampleParser.h", "sample.xml"}));
}
