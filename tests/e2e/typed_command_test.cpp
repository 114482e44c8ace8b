// Runs the typed mode of the built executable as a user does: what it
// prints, its exit status, and which files it writes, never half of them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "support/test_support.h"

namespace {

// Starts the program in a fresh temporary directory and compares its output, exit status and the
// directory's files with a table of expectations. A case's setUp fills the directory and returns
// the arguments. The parameterized test then lists the files, runs the program and lists them
// again, so setUp has to come before the first listing for the inputs to count as old files. A
// second test loops over its own table of entity samples, where the output is matched by its start
// and its number of lines instead of word for word.
struct TypedCommandCase {
  // Becomes the end of the test's name, as in
  // Runs/TypedCommandTest.PrintsNothingOrOneLine/NoSample. GoogleTest accepts letters, digits and
  // underscores there, and two cases must not share a name.
  const char* name;
  // Prepares the working directory and returns the arguments.
  std::function<std::vector<std::string>(const TempDir&)> setUp;
  // The whole of standard output, compared exactly with its final newline. Error messages are
  // expected here too, as the test wants standard error empty even when the run fails.
  std::string out;
  int status;
  // May be in a different order from the listing, since both sides are sorted before they are
  // compared. Empty for a failing run, which then must leave nothing behind.
  std::vector<std::string> written;  // new files, relative to the working directory
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failure would show the struct as raw bytes.
void PrintTo(const TypedCommandCase& c, std::ostream* out) { *out << c.name; }

class TypedCommandTest : public testing::TestWithParam<TypedCommandCase> {};

// Walks the tree depth first and returns paths relative to root: with prefix "out", the name
// OrdersBinding.h becomes out/OrdersBinding.h. The empty prefix stands for root itself. A
// directory adds the files below it but not its own name, so an empty directory leaves no trace in
// the result.
std::vector<std::string> FilesBelow(const std::string& root, const std::string& prefix = "") {
  std::vector<std::string> files;
  for (const std::string& name : ListDir(root + "/" + prefix)) {
    const std::string relative = prefix.empty() ? name : prefix + "/" + name;
    // Zeroed because the result of stat is not checked: a name it cannot resolve, such as a
    // dangling link, should have no directory bit and be listed as a file.
    struct stat status {};
    stat((root + "/" + relative).c_str(), &status);
    if (S_ISDIR(status.st_mode)) {
      for (const std::string& below : FilesBelow(root, relative)) files.push_back(below);
    } else {
      files.push_back(relative);
    }
  }
  return files;
}

TEST_P(TypedCommandTest, PrintsNothingOrOneLine) {
  TempDir dir;
  const std::vector<std::string> args = GetParam().setUp(dir);
  // Taken after setUp and before the run, so that the inputs are not mistaken for files the
  // program wrote.
  const std::vector<std::string> before = FilesBelow(dir.path());
  // The temporary directory is the working directory, which is why the cases can pass relative
  // names and expect them unchanged in the messages.
  const RunResult result = RunProgram(TESSAFORM_EXE, args, dir.path());
  EXPECT_EQ(result.out, GetParam().out);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, GetParam().status);
  // Starting from the old files makes the comparison work both ways: an input that disappears
  // fails the test just as an unexpected new file does. Names are compared, not contents.
  std::vector<std::string> expected = before;
  expected.insert(expected.end(), GetParam().written.begin(), GetParam().written.end());
  // For WritesTheBinding this gives OrdersBinding.cpp, OrdersBinding.h, orders.xml, since capitals
  // sort before small letters.
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> after = FilesBelow(dir.path());
  std::sort(after.begin(), after.end());
  EXPECT_EQ(after, expected);
}

// Gives the lambdas below a return type, which cannot be deduced from a bare braced list.
std::vector<std::string> Args(std::initializer_list<std::string> args) { return args; }

// A well-formed sample. Failing cases use it as well, so that the refusal comes from the one thing
// the case gets wrong.
const char kOrders[] = "<orders><order id='1'><n>a</n></order></orders>";

// A sample whose one text is `length` bytes long.
std::string LongText(std::size_t length) { return "<r>" + std::string(length, 'x') + "</r>"; }

INSTANTIATE_TEST_SUITE_P(
    Runs, TypedCommandTest,
    testing::Values(
        TypedCommandCase{"WritesTheBinding",
                         [](const TempDir& dir) {
                           dir.Write("orders.xml", kOrders);
                           return Args({"--typed", "orders.xml"});
                         },
                         "",
                         0,
                         {"OrdersBinding.cpp", "OrdersBinding.h"}},
        TypedCommandCase{"IntoTheOutputDirectory",
                         [](const TempDir& dir) {
                           dir.Write("orders.xml", kOrders);
                           // The directory has to exist beforehand: UnwritableOutputDirectory
                           // shows that a missing one is an error and is not created.
                           mkdir((dir.path() + "/out").c_str(), 0755);
                           return Args({"--typed", "--output-dir", "out", "--", "orders.xml"});
                         },
                         "",
                         0,
                         {"out/OrdersBinding.cpp", "out/OrdersBinding.h"}},
        TypedCommandCase{"NoSample",
                         [](const TempDir&) { return Args({"--typed"}); },
                         "tessaform: --typed needs a sample (tessaform --help lists the options)\n",
                         1,
                         {}},
        TypedCommandCase{"SettingWithoutTheMode",
                         [](const TempDir& dir) {
                           dir.Write("orders.xml", kOrders);
                           return Args({"--strings", "orders.xml"});
                         },
                         "tessaform: --strings is an option of the typed mode, which needs "
                         "--typed (tessaform --help lists the options)\n",
                         1,
                         {}},
        TypedCommandCase{"SettingWithoutItsValue",
                         [](const TempDir&) {
                           // There is no sample here either, yet the expected message is about the
                           // value, so this case also fixes which of the two mistakes is reported.
                           return Args({"--typed", "--namespace"});
                         },
                         "tessaform: --namespace needs a value (tessaform --help lists the "
                         "options)\n",
                         1,
                         {}},
        TypedCommandCase{"NoNamespaceName",
                         [](const TempDir& dir) {
                           dir.Write("orders.xml", kOrders);
                           return Args({"--typed", "--namespace", "my-ns", "orders.xml"});
                         },
                         "tessaform: --namespace my-ns holds the name my-ns, which is no C++ "
                         "identifier (tessaform --help lists the options)\n",
                         1,
                         {}},
        TypedCommandCase{"NoElementPath",
                         [](const TempDir& dir) {
                           dir.Write("orders.xml", kOrders);
                           return Args({"--typed", "--list", "order", "orders.xml"});
                         },
                         "tessaform: --list order does not start with /: a path goes from the "
                         "document element down, as /orders/order/@id (tessaform --help lists the "
                         "options)\n",
                         1,
                         {}},
        TypedCommandCase{"MissingSample",
                         [](const TempDir& dir) {
                           // The first sample is fine, but one missing file must fail the whole
                           // run, with no binding made from the rest.
                           dir.Write("orders.xml", kOrders);
                           return Args({"--typed", "orders.xml", "missing.xml"});
                         },
                         "tessaform: missing.xml: No such file or directory\n",
                         1,
                         {}},
        TypedCommandCase{"NotWellFormed",
                         [](const TempDir& dir) {
                           dir.Write("orders.xml", "<orders>\n<order>\n</orders>\n");
                           return Args({"--typed", "orders.xml"});
                         },
                         "tessaform: orders.xml:3: Opening and ending tag mismatch: order line 2 "
                         "and orders\n",
                         1,
                         {}},
        TypedCommandCase{"OtherDocumentElement",
                         [](const TempDir& dir) {
                           dir.Write("orders.xml", kOrders);
                           dir.Write("other.xml", "<?xml version='1.0'?>\n<invoices/>");
                           return Args({"--typed", "orders.xml", "other.xml"});
                         },
                         "tessaform: other.xml:2: its document element <invoices> is not "
                         "<orders> as in orders.xml\n",
                         1,
                         {}},
        TypedCommandCase{"DirectoryAsSample",
                         [](const TempDir& dir) {
                           // The error text below comes from strerror, so the case follows the
                           // wording of the system it runs on.
                           mkdir((dir.path() + "/orders.xml").c_str(), 0755);
                           return Args({"--typed", "orders.xml"});
                         },
                         "tessaform: orders.xml: " + std::string(std::strerror(EISDIR)) + "\n",
                         1,
                         {}},
        // Beside a sample that is fine, and named with a trailing slash:
        // still the system's word, not libxml2's "Document is empty".
        TypedCommandCase{"DirectoryAsALaterSample",
                         [](const TempDir& dir) {
                           dir.Write("orders.xml", kOrders);
                           mkdir((dir.path() + "/more").c_str(), 0755);
                           return Args({"--typed", "orders.xml", "more/"});
                         },
                         "tessaform: more/: " + std::string(std::strerror(EISDIR)) + "\n",
                         1,
                         {}},
        TypedCommandCase{"TextAtLibxml2sBound",
                         [](const TempDir& dir) {
                           // Exactly at the bound, which counts the text alone: the file is 7
                           // bytes longer because of its two tags. The next case adds one byte and
                           // must be refused.
                           dir.Write("r.xml", LongText(10000000));
                           return Args({"--typed", "r.xml"});
                         },
                         "",
                         0,
                         {"RBinding.cpp", "RBinding.h"}},
        TypedCommandCase{"TextPastLibxml2sBound",
                         [](const TempDir& dir) {
                           dir.Write("r.xml", LongText(10000001));
                           return Args({"--typed", "r.xml"});
                         },
                         "tessaform: r.xml:1: a text is longer than 10000000 bytes, libxml2's "
                         "bound\n",
                         1,
                         {}},
        TypedCommandCase{"UnwritableOutputDirectory",
                         [](const TempDir& dir) {
                           dir.Write("orders.xml", kOrders);
                           return Args({"--typed", "--output-dir", "none", "orders.xml"});
                         },
                         "tessaform: cannot write none/OrdersBinding.h: No such file or "
                         "directory\n",
                         1,
                         {}},
        // Also as root, whom no permission stops.
        TypedCommandCase{"DirectoryWhereTheHeaderGoes",
                         [](const TempDir& dir) {
                           dir.Write("orders.xml", kOrders);
                           // The directory blocks the header's name. As the case expects no new
                           // files, a source file written without its header would fail it.
                           mkdir((dir.path() + "/OrdersBinding.h").c_str(), 0755);
                           return Args({"--typed", "orders.xml"});
                         },
                         "tessaform: cannot write ./OrdersBinding.h: it is a directory\n",
                         1,
                         {}}),
    [](const testing::TestParamInfo<TypedCommandCase>& info) { return info.param.name; });

// Entities that expand past what a binding reads: the generator refuses such
// a sample as the binding would refuse the document, in one line. libxml2's
// words differ from version to version here: one line naming the sample, at
// the line of the reference where it is known, is what holds.
TEST(TypedCommandEntityTest, RefusesInOneLineAtTheReference) {
  const std::string entity(100000, 'x');
  std::string references;
  std::string many;
  // 3000 references to 100000 bytes make 300000000. In one text they pass the bound of 10000000
  // after the first 100, while in elements of their own each text stays at 100000.
  for (int i = 0; i < 3000; ++i) {
    references += "&e;";
    many += "<a>&e;</a>";
  }
  const struct {
    const char* file;
    std::string xml;
    std::string start;
  } cases[] = {
      {"bomb.xml", EntityBomb(), "tessaform: bomb.xml:"},
      {"wide.xml",
       EntityFlood("orders", "<orders><order id='1'><n>", 1000, "</n></order></orders>"),
       "tessaform: wide.xml:"},
      // 109 KB that expand to 300 MB.
      {"s.xml", "<!DOCTYPE r [<!ENTITY e '" + entity + "'>]><r>\n" + references + "</r>",
       "tessaform: s.xml:2: "},
      // As much, each text within its own bound.
      {"many.xml", "<!DOCTYPE r [<!ENTITY e '" + entity + "'>]><r>\n" + many + "</r>",
       "tessaform: many.xml:2: "},
      // A parameter entity's text is read in the document's own parser.
      {"pe.xml",
       "<!DOCTYPE r [\n<!ENTITY % p \"\n\n<!ELEMENT r ANY>\n<!ATTLIST r a CDATA #BOGUS>\">\n\n"
       "%p;\n]>\n<r/>",
       "tessaform: pe.xml:7: "},
      {"error.xml", "<!DOCTYPE r [<!ENTITY e '<b>x</c>'>]><r>\n\n  &e;</r>",
       "tessaform: error.xml:3: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // A new directory for each sample, so the listing at the end sees this run alone.
    TempDir dir;
    dir.Write(c.file, c.xml);
    const RunResult result = RunProgram(TESSAFORM_EXE, {"--typed", c.file}, dir.path());
    EXPECT_EQ(result.status, 1);
    // Searching backwards from position 0 can match at the very start or not at all, which makes
    // this a prefix test.
    EXPECT_EQ(result.out.rfind(c.start, 0), 0u) << result.out;
    // One newline in total, so neither a second message nor an unfinished line passes.
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), 1) << result.out;
    EXPECT_EQ(result.err, "");
    // The sample must be the sole entry left, so a refused run may leave neither binding files nor
    // temporary ones here.
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{c.file});
  }
}

}  // namespace
