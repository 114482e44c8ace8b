// Generates typed bindings from samples, compiles each with a small driver
// against the runtime, warning-free with both compilers, and runs it: the
// driver reads the sample, checks values written by hand, then writes the
// document and reads it again, which must give an equal document.

#include <gtest/gtest.h>

#include <sstream>

#include "support/test_support.h"

namespace {

// Each case pairs sample documents with C++ statements that are pasted into a small driver
// program, so the expected values are checked by compiled code that uses the generated struct
// fields. Generate runs the tool with --typed in the test's own directory and leaves samples,
// binding and driver side by side there. One parameterised test then only syntax-checks the
// sources with clang++, while the other builds, links and runs them and passes when the driver
// prints nothing but "ok". The two plain tests at the end cover builds that must fail, and search
// the compiler's output for the message that a user would see.
struct TypedCase {
  const char* name;
  // Element 0 is stored as sample.xml and element i as more<i>.xml, so a second sample becomes
  // more1.xml. The names matter beyond this test, because the generated files are named after one
  // of them and fileStem has to match.
  std::vector<std::string> samples;  // the first is read by the driver
  // Pasted in front of ::Read, ::Write and the other calls in the driver, so it must be the
  // namespace that the tool emits: "sample" unless the options say otherwise, as --namespace conf
  // does in the last case.
  std::string ns;                    // the binding's namespace
  // Given without extension: the driver includes it with .h and the compiler command names it with
  // .cpp, so a wrong stem shows up as a failed build, not as a failed check.
  std::string fileStem;              // of the generated files
  // These run inside the driver's try block, after `doc` (and `next`, if there is one) has been
  // read and before `doc` is written. They share that scope with the driver's own variable
  // `written`, so a case cannot declare another of that name. `doc` is const: a case that wants to
  // change values copies it first, as NumbersInAnySpelling does with `set`.
  std::string checks;                // statements over `doc`, with CHECK(...)
  // Placed between --typed and the file names, one element per argument: an option and its value
  // are two elements.
  std::vector<std::string> options = {};
  // Adds a byte comparison, which catches what == on documents lets through. In
  // NumbersInAnySpelling, setting a scale read as 2.5E-3 to 25e-4 leaves the documents equal, yet
  // the new one is written as 0.0025.
  bool writtenAsRead = false;  // the first sample is as the writer writes it, byte for byte
  // Another document of the kind, which the driver reads as `next` before
  // the checks: a binding must read the next file, not only its samples.
  std::string next = {};
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TypedCase. Without it a failure would show the parameter as a dump of its bytes instead of the
// case's name.
void PrintTo(const TypedCase& c, std::ostream* out) { *out << c.name; }

// The pieces are emitted in the order the driver needs them: C headers, the binding, the CHECK
// macro, then main, which uses them all. The text is C++ inside C++ literals, so what must reach
// the driver as \n is written \\n here, while a plain \n ends a line of the driver's source.
std::string DriverSource(const TypedCase& c) {
  std::ostringstream s;
  // A program may include the C headers, and their macros, before the binding.
  s << "#include <cassert>\n#include <cerrno>\n#include <cfloat>\n#include <cinttypes>\n"
    << "#include <climits>\n#include <cmath>\n#include <csignal>\n#include <cstdio>\n"
    << "#include <cstdlib>\n#include <ctime>\n#include <cwchar>\n"
    << "#include \"" << c.fileStem << ".h\"\n"
    << "#include <type_traits>\n";
  // Emitted only for the cases that call it, since an unused static function can draw a warning
  // and both tests demand empty compiler output. The file is opened in binary mode so that no line
  // end is translated before the comparison.
  if (c.writtenAsRead) {
    s << "#include <fstream>\n#include <iterator>\n"
      << "static std::string WholeFile(const char* path) {\n"
      << "  std::ifstream in(path, std::ios::binary);\n"
      << "  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};\n}\n";
  }
  // A failed CHECK prints its expression and lets the driver go on, so one run shows every failed
  // check. The expression is passed as an argument of %s, so a % in it does no harm. CHECK takes a
  // single argument, and braces do not shield a comma from the preprocessor: that is why the cases
  // write std::vector<bool>({true, false}) with parentheses around the list.
  s << "static int failures = 0;\n"
    << "#define CHECK(e) do { if (!(e)) { std::printf(\"failed: %s\\n\", #e); ++failures; } }"
       " while (0)\n"
    << "int main(int, char* argv[]) {\n"
    << "  try {\n"
    << "    const auto doc = " << c.ns << "::Read(argv[1]);\n"
    << (c.next.empty() ? "" : "    const auto next = " + c.ns + "::Read(\"next.xml\");\n")
    << c.checks << "\n"
    << "    const std::string written = " << c.ns << "::WriteString(doc);\n"
    << "    CHECK(" << c.ns << "::ReadString(written) == doc);\n";
  // Compares the whole file, so the XML declaration, the indentation and the final line end must
  // match as well as the values.
  if (c.writtenAsRead) s << "    CHECK(written == WholeFile(argv[1]));\n";
  // The second round trip goes through a file, so Write and Read are covered as well as
  // WriteString and ReadString. After a failure the written document is printed to show what the
  // binding made of the sample. A ReadError is reported with its position and gives status 1, but
  // failed checks alone still give status 0: whoever runs the driver must look at its output too.
  s << "    " << c.ns << "::Write(doc, \"copy.xml\");\n"
    << "    CHECK(" << c.ns << "::Read(\"copy.xml\") == doc);\n"
    << "    if (failures) std::printf(\"%s\", written.c_str());\n"
    << "  } catch (const tessaform::ReadError& e) {\n"
    << "    std::printf(\"ReadError %d:%d %s: %s\\n\", e.line(), e.column(), e.path().c_str(),"
       " e.what());\n"
    << "    return 1;\n"
    << "  }\n"
    << "  std::printf(failures ? \"failed\\n\" : \"ok\\n\");\n"
    << "  return 0;\n}\n";
  return s.str();
}

// Going through sh lets a command hold redirections such as 2>&1 and lets a flags macro of several
// words be split into arguments. The command is shell text, so names put into it must need no
// quoting. They are relative, which works because the shell runs in workDir.
RunResult Shell(const std::string& command, const std::string& workDir) {
  return RunProgram("/bin/sh", {"-c", command}, workDir);
}

// Begins with a space because it is appended directly to TESSAFORM_PARSER_CFLAGS. It asks for
// warnings about anything outside ISO C++.
const char kWarnings[] = " -Wpedantic";

// GoogleTest builds a new fixture object for each pairing of test and case, so the two tests never
// share dir_ and each has to call Generate itself. Either can be run alone or at the same time as
// the other.
class TypedBindingTest : public testing::TestWithParam<TypedCase> {
 protected:
  // Generates the binding into the test's directory and writes the driver.
  void Generate() {
    const TypedCase& c = GetParam();
    std::vector<std::string> args = {"--typed"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    // For SeveralSamplesAndOptions the finished argument list is --typed --namespace conf --list
    // /cfg/port sample.xml more1.xml. The names are relative because the tool is run in dir_.
    for (std::size_t i = 0; i < c.samples.size(); ++i) {
      const std::string name = i == 0 ? "sample.xml" : "more" + std::to_string(i) + ".xml";
      dir_.Write(name, c.samples[i]);
      args.push_back(name);
    }
    const RunResult run = RunProgram(TESSAFORM_EXE, args, dir_.path());
    // A fatal failure returns only from Generate, not from the test that called it. The callers
    // therefore wrap the call in ASSERT_NO_FATAL_FAILURE, without which they would go on to
    // compile files that were not generated.
    ASSERT_EQ(run.status, 0) << run.out;
    // A successful --typed run must be silent. This check is not fatal, so the driver is still
    // written and the binding still tried when the tool prints something.
    EXPECT_EQ(run.out, "");
    // Written after the tool has finished and not named among its arguments, so the binding cannot
    // have been shaped by this document. That is what makes reading it a test of the next file.
    if (!c.next.empty()) dir_.Write("next.xml", c.next);
    dir_.Write("driver.cpp", DriverSource(c));
  }

  // For the last case this gives "More1Binding.cpp driver.cpp". The generated source is compiled
  // in the same command as the driver, so its warnings are caught too.
  std::string Sources() const { return GetParam().fileStem + ".cpp driver.cpp"; }

  TempDir dir_;
};

// With -fsyntax-only nothing is linked or run, so no library flags are passed. The CHECK
// statements are merely compiled here, but a static_assert in a case's checks is still evaluated.
TEST_P(TypedBindingTest, ClangAcceptsTheGeneratedCode) {
  const std::string clang = TESSAFORM_CLANGXX;
  // Reported as skipped, not passed, so the results show that the second compiler was not tried.
  // It comes before Generate to spare the work.
  if (clang.empty()) GTEST_SKIP() << "clang++ is not installed";
  ASSERT_NO_FATAL_FAILURE(Generate());
  const RunResult check = Shell(clang + " -fsyntax-only " + TESSAFORM_PARSER_CFLAGS + kWarnings +
                                    " -I. " + Sources() + " 2>&1",
                                dir_.path());
  // A warning normally leaves the compiler's status at 0, so the status catches errors and the
  // empty output catches warnings. The 2>&1 in the command brings the diagnostics into `out`,
  // where both checks can show them.
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "") << "clang++ must accept the generated code without warnings";
}

TEST_P(TypedBindingTest, ReadsTheSampleAndWritesItBack) {
  ASSERT_NO_FATAL_FAILURE(Generate());
  // The first macro is wrapped in std::string because two string literals cannot be joined with +.
  // The libraries come after the sources, since a linker that resolves symbols from left to right
  // may drop a static library named before the code that needs it.
  const RunResult build =
      Shell(std::string(TESSAFORM_CXX) + " " + TESSAFORM_PARSER_CFLAGS + kWarnings + " -I. " +
                Sources() + " " + TESSAFORM_PARSER_LIBS + " -o driver 2>&1",
            dir_.path());
  // Fatal, as without a build there is no driver to run. The warning check after it is not, so a
  // warning does not hide what the run would have shown.
  ASSERT_EQ(build.status, 0) << build.out;
  EXPECT_EQ(build.out, "") << "the generated code must compile without warnings";
  // "sample.xml" becomes argv[1]. The working directory must be dir_, because the driver opens
  // next.xml and writes copy.xml by their bare names.
  const RunResult run = RunProgram(dir_.path() + "/driver", {"sample.xml"}, dir_.path());
  // The match is exact: one failed CHECK adds its own line and the written document, and turns the
  // last line into "failed". The status check below adds the runs that end early, through a
  // ReadError or a crash.
  EXPECT_EQ(run.out, "ok\n");
  EXPECT_EQ(run.status, 0);
}

// Both tests run once per case, and the case's name becomes the last part of the test name, so
// names must be unique and hold only letters, digits and underscores. The checks are raw strings
// and end at the first )" they contain. The last case shows how samples are merged: port is 80 in
// one and x in the other, so it is a string; --list makes it a vector although neither sample
// repeats it; host is missing from the first, so it is optional.
INSTANTIATE_TEST_SUITE_P(
    Samples, TypedBindingTest,
    testing::Values(
        TypedCase{"Orders",
                  {R"(<?xml version="1.0"?>
<orders xmlns="urn:example:orders" xmlns:x="urn:example:extra">
  <order id="1" status="open">
    <customer>Ann</customer>
    <amount>0.50</amount>
    <item sku="a">2</item>
    <item sku="b"/>
    <x:note>first &amp; only</x:note>
  </order>
  <order id="2">
    <customer> Bob </customer>
    <amount>1.25</amount>
  </order>
</orders>)"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.order.size() == 2);
CHECK(doc.order[0].id == 1);
CHECK(doc.order[0].status == std::optional<std::string>("open"));
CHECK(doc.order[0].customer == "Ann");
CHECK(doc.order[0].amount == 0.5);
CHECK(doc.order[0].amount && doc.order[0].amount->spelling() == "0.50");
CHECK(doc.order[0].item.size() == 2);
CHECK(doc.order[0].item[0].sku == "a");
CHECK(doc.order[0].item[0].text == std::optional<std::int64_t>(2));
CHECK(!doc.order[0].item[1].text);
CHECK(doc.order[0].note == std::optional<std::string>("first & only"));
CHECK(doc.order[1].id == 2);
CHECK(!doc.order[1].status);
CHECK(doc.order[1].customer == " Bob ");
CHECK(doc.order[1].item.empty());
CHECK(!doc.order[1].note);)"},
        TypedCase{"ValueTypes",
                  {"<v><e><b>true</b><i>-5</i><d>0.5</d><z>007</z></e>"
                   "<e><b>false</b><i>9223372036854775807</i><d>-2e-07</d><z>1</z></e></v>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.e.size() == 2);
CHECK(doc.e[0].b == true);
CHECK(doc.e[1].b == false);
CHECK(doc.e[0].i == -5);
CHECK(doc.e[1].i == INT64_MAX);
CHECK(doc.e[0].d == 0.5);
CHECK(doc.e[1].d == -2e-07);
CHECK(doc.e[0].z == "007");)"},
        // Numbers in any spelling are numbers, and are written back as spelt;
        // leading zeros and whole numbers past int64 stay strings.
        TypedCase{"NumbersInAnySpelling",
                  {R"(<?xml version="1.0" encoding="UTF-8"?>
<points>
  <point lat="47.376900" lon="+8.5417" scale="1e5">
    <height>409.0</height>
    <share>.5</share>
    <delta>-0.0</delta>
    <weight>1.50</weight>
    <v>1.0</v>
    <v>2</v>
    <code>007</code>
    <serial>12345678901234567890</serial>
  </point>
  <point lat="0.030" lon="-122.4194" scale="2.5E-3">
    <height>12</height>
    <share>1.</share>
    <delta>0</delta>
    <code>12</code>
    <serial>1</serial>
  </point>
</points>
)"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.point.size() == 2);
const sample::Point& p = doc.point[0];
const sample::Point& q = doc.point[1];
CHECK(p.lat == 47.3769 && p.lon == 8.5417 && p.scale == 100000 && p.height == 409);
CHECK(p.share == 0.5 && p.delta == 0 && std::signbit(p.delta.value()));
CHECK(p.weight == 1.5 && !q.weight);
CHECK(p.v == std::vector<::tessaform::Decimal>({1, 2}) && q.v.empty());
CHECK(q.lat == 0.03 && q.lon == -122.4194 && q.scale == 0.0025 && q.height == 12);
CHECK(q.share == 1 && q.delta == 0 && !std::signbit(q.delta.value()));
CHECK(p.code == "007" && q.code == "12");
CHECK(p.serial == "12345678901234567890" && q.serial == "1");
sample::Points set = doc;
set.point[0].lat = 47.3769;
set.point[1].scale = 25e-4;
CHECK(set == doc);
const std::string shortest = sample::WriteString(set);
CHECK(shortest.find("lat=\"47.3769\" lon=\"+8.5417\"") != std::string::npos);
CHECK(shortest.find("scale=\"0.0025\"") != std::string::npos);)",
                  {},
                  true},
        // std::vector<bool> has no element to take the address of.
        TypedCase{"RepeatedBools",
                  {"<r><b>true</b><b>false</b><b>true</b><s><f>false</f><f>false</f></s>"
                   "<s/></r>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.b == std::vector<bool>({true, false, true}));
CHECK(doc.s.size() == 2);
CHECK(doc.s[0].f == std::vector<bool>({false, false}));
CHECK(doc.s[1].f.empty());)"},
        TypedCase{"MixedContentAndCdata",
                  {"<doc><p class='x'>one <b>two</b> &amp; <!--c--><i>three</i></p>"
                   "<code><![CDATA[a < b]]></code></doc>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.p && doc.p->class_ == "x");
CHECK(doc.p && doc.p->markup.find("<b>two</b>") != std::string::npos);
CHECK(doc.code == "a < b");)"},
        // The parameter entity might have declared e: it stands for nothing.
        TypedCase{"UndeclaredEntityBesideUnreadParameterEntity",
                  {"<!DOCTYPE r [<!ENTITY % p SYSTEM 'x.mod'> %p;]><r><a b='x&e;y'>x&e;y</a></r>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.a && doc.a->b == "xy");
CHECK(doc.a && doc.a->text == std::optional<std::string>("xy"));)"},
        // The markup declares what the names in it need from outside it.
        TypedCase{"MarkupKeepsTheNamespacesOfItsNames",
                  {"<feed xmlns='urn:atom' xmlns:m='urn:m'><div xmlns='urn:x'>one "
                   "<a href='h' m:k='v' xml:lang='en'>two <b>3</b></a> <m:c/></div></feed>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.div && doc.div->markup == "one <a xmlns=\"urn:x\" xmlns:m=\"urn:m\" "
                     "href=\"h\" m:k=\"v\" xml:lang=\"en\">two <b>3</b></a> "
                     "<m:c xmlns:m=\"urn:m\"/>");)"},
        TypedCase{"MarkupBesideAnAttributeOfItsName",
                  {"<r><p markup='1'>one <b>two</b></p></r>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.p && doc.p->markup == 1);
CHECK(doc.p && doc.p->markup_2 == "one <b>two</b>");)"},
        TypedCase{"MixedContentThatSomeOccurrenceLacks",
                  {"<r><p>one <b>two</b></p><p></p><p><!--c--></p></r>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.p.size() == 3);
CHECK(doc.p[0].markup == "one <b>two</b>");
CHECK(doc.p[1].markup.empty());
CHECK(doc.p[2].markup == "<!--c-->");)"},
        // The <code> in the markup is no occurrence of the struct: a stays required.
        TypedCase{"MarkupHoldsANamesakeOfAStruct",
                  {"<r><code><a>1</a></code><code><a>2</a></code><code><a>3</a></code>"
                   "<data>x<code class='c'/></data></r>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.code.size() == 3 && doc.code[2].a == 3);
CHECK(doc.data && doc.data->markup == "x<code class=\"c\"/>");
static_assert(std::is_same_v<decltype(sample::Code::a), std::int64_t>);)"},
        TypedCase{"Recursion",
                  {"<tree><node name='a'><node name='b'><node name='c'/></node></node></tree>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.node && doc.node->name == "a");
CHECK(doc.node && doc.node->node.size() == 1);
CHECK(doc.node && doc.node->node[0].node[0].name == "c");
CHECK(doc.node && doc.node->node[0].node[0].node.empty());)"},
        // The item under <a> always holds <n>, one under <b> lacks it: the
        // one type of both has it optional.
        // A name repeated under one parent is a vector under every parent.
        TypedCase{"OneTypeOfTheWidestCardinalityUnderTwoParents",
                  {"<r><a><item><n>1</n></item></a><b><item><n>2</n></item><item/></b></r>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.a && doc.a->item.size() == 1 && doc.a->item[0].n == 1);
CHECK(doc.b && doc.b->item.size() == 2);
CHECK(doc.b && doc.b->item[0].n == std::optional<std::int64_t>(2));
CHECK(doc.b && !doc.b->item[1].n);
static_assert(std::is_same_v<decltype(sample::A::item), std::vector<sample::Item>>);
static_assert(std::is_same_v<decltype(sample::B::item), std::vector<sample::Item>>);
static_assert(std::is_same_v<decltype(sample::Item::n), std::optional<std::int64_t>>);)"},
        TypedCase{"NamesThatAreNoIdentifiers",
                  {"<my-doc><class>1</class><std>2</std><my-field a-b='3'>x</my-field>"
                   "<text>t</text><R>r</R></my-doc>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.class_ == 1);
CHECK(doc.std_2 == 2);
CHECK(doc.my_field && doc.my_field->a_b == 3);
CHECK(doc.my_field && doc.my_field->text == std::optional<std::string>("x"));
CHECK(doc.text == "t");
CHECK(doc.R == "r");)"},
        // Names that the C headers define as macros, as members and as types.
        TypedCase{"NamesOfStandardMacros",
                  {"<r EOF='1' errno='2' SIGINT='3'><ERANGE>4</ERANGE><SIZE_MAX>5</SIZE_MAX>"
                   "<EINVAL/><NULL/><BUFSIZ/><INT64_MAX/><assert/><stdin/><HUGE_VAL/>"
                   "<INFINITY/><EXIT_SUCCESS/><RAND_MAX/><CHAR_BIT/><FILENAME_MAX/><L_tmpnam/>"
                   "<SEEK_SET/><TMP_MAX/><linux/><unix/><si_pid/><sa_handler/>"
                   "<EOF k='6'/><NAN k='7'/><SIGINT k='8'/><E2BIG k='9'/></r>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.EOF_ == 1);
CHECK(doc.errno_ == 2);
CHECK(doc.SIGINT_ == 3);
CHECK(doc.ERANGE_ == 4);
CHECK(doc.SIZE_MAX_ == 5);
CHECK(doc.L_tmpnam_ == "" && doc.linux_ == "" && doc.si_pid_ == "");
CHECK(doc.EOF__2 && doc.EOF__2->k == 6);
CHECK(doc.NAN_ && doc.NAN_->k == 7);
CHECK(doc.SIGINT__2 && doc.SIGINT__2->k == 8);
CHECK(doc.E2BIG_ && doc.E2BIG_->k == 9);
CHECK(sizeof(sample::EOF_) == sizeof(sample::E2BIG_));)"},
        TypedCase{"NamespacesAndPrefixes",
                  {"<a:r xmlns:a='urn:a' xmlns:b='urn:b' xmlns:xsi='http://www.w3.org/2001/"
                   "XMLSchema-instance' xsi:schemaLocation='urn:a a.xsd'>"
                   "<a:x>1</a:x><b:x>2</b:x><x xmlns='urn:a'>3</x></a:r>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.schemaLocation == "urn:a a.xsd");
CHECK(doc.x.size() == 2);
CHECK(doc.x[1] == 3);
CHECK(doc.b_x == 2);)"},
        // The struct has no field for the writer to use.
        TypedCase{"EmptyDocumentElement",
                  {"<r/>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc == sample::R{});
CHECK(sample::WriteString(doc).find("<r/>") != std::string::npos);)"},
        // _1 gives the type 1 before it is told from an identifier.
        TypedCase{"TypeNameThatStartsWithADigit",
                  {"<r><_1 a='x'/></r>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc._1 && doc._1->a == "x");)"},
        // Elements keep their namespace in a scope without the default.
        TypedCase{"DefaultNamespaceBelowItsUndeclaration",
                  {"<a:doc xmlns='urn:x' xmlns:a='urn:x'><ref xmlns=''><a:mode>v</a:mode>"
                   "<c k='1'/></ref><mode>w</mode></a:doc>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.ref && doc.ref->mode == "v");
CHECK(doc.ref && doc.ref->c && doc.ref->c->k == 1);
CHECK(doc.mode == "w");)"},
        // Markup read where no default namespace is in scope keeps its names
        // out of the one that the writer declares.
        TypedCase{"MarkupWithoutNamespaceBelowADefault",
                  {"<a:r xmlns:a='urn:x'><p xmlns='urn:x'><b/></p><a:m>one <name>1</name></a:m>"
                   "</a:r>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.m && doc.m->markup == "one <name xmlns=\"\">1</name>");)"},
        TypedCase{"ChildUndeclaresTheDefaultNamespace",
                  {"<r xmlns='urn:r'><a xmlns='' k='1'/></r>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.a && doc.a->k == 1);)"},
        // One type below parents with and without a default namespace.
        TypedCase{"SharedTypeInTwoNamespaceScopes",
                  {"<r xmlns='urn:r'><p><i n='1'/></p>"
                   "<q xmlns=''><i xmlns='urn:r' n='2'/></q></r>"},
                  "sample",
                  "SampleBinding",
                  R"(static_assert(std::is_same_v<decltype(sample::P::i), decltype(sample::Q::i)>);
CHECK(doc.p && doc.p->i && doc.p->i->n == 1);
CHECK(doc.q && doc.q->i && doc.q->i->n == 2);)"},
        // Two question marks in a literal would begin a trigraph.
        TypedCase{"QuestionMarksInANamespace",
                  {"<r xmlns='urn:x?\?=y?\?!z?\?/?\?'><v a='1'>t</v></r>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.v && doc.v->a == 1);
CHECK(doc.v && doc.v->text == std::optional<std::string>("t"));
CHECK(sample::WriteString(doc).find("urn:x?\?=y?\?!z?\?/?\?") != std::string::npos);)"},
        // A URI may hold what the generator's templates take for a hole.
        TypedCase{"DollarsInANamespace",
                  {"<r xmlns='urn:$e:catalog$'><v>1</v><w a='$x$'/></r>"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(doc.v == 1);
CHECK(doc.w && doc.w->a == "$x$");
CHECK(sample::WriteString(doc).find("urn:$e:catalog$") != std::string::npos);)"},
        // Records of any depth, handed over with the document read so far;
        // a callback that returns false ends the read.
        TypedCase{
            "ReadEachAtAnyDepth",
            {"<gpx><trk><name>a</name><trkseg><trkpt lat='1.5'><ele>3</ele></trkpt>"
             "<trkpt lat='4'/></trkseg><trkseg/></trk><trk><name>b</name><trkseg/></trk></gpx>"},
            "sample",
            "SampleBinding",
            R"(std::vector<double> lats;
std::vector<std::string> tracks;
const auto rest = sample::ReadEach<sample::Trkpt>(argv[1],
    [&](const sample::Trkpt& p, const sample::Gpx& soFar) {
      lats.push_back(p.lat.value());
      tracks.push_back(soFar.trk.back().name.value());
    });
CHECK(lats == std::vector<double>({1.5, 4.0}));
CHECK(tracks == std::vector<std::string>({"a", "a"}));
CHECK(rest.trk.size() == 2 && rest.trk[0].trkseg.size() == 2);
CHECK(rest.trk[0].trkseg[0].trkpt.empty());
int segments = 0;
const auto early = sample::ReadEachString<sample::Trkseg>(sample::WriteString(doc),
    [&](const sample::Trkseg& s) { return ++segments < 1 && s.trkpt.empty(); });
CHECK(segments == 1);
CHECK(early.trk.size() == 1 && early.trk[0].trkseg.empty());)"},
        // A type that a list holds under one parent and an optional under
        // another: only the records in the list are handed over.
        TypedCase{"ReadEachLeavesTheRecordOutsideAList",
                  {"<r><items><item id='1'/></items><item id='3'/></r>"},
                  "sample",
                  "SampleBinding",
                  R"(std::vector<std::int64_t> ids;
const auto rest = sample::ReadEach<sample::Item>(argv[1],
    [&](const sample::Item& i) { ids.push_back(i.id.value()); });
CHECK(ids == std::vector<std::int64_t>({1}));
CHECK(rest.items && rest.items->item.empty());
CHECK(rest.item && rest.item->id == 3);)"},
        // From one file with one dependency, a POM with many and without
        // xsi:schemaLocation.
        TypedCase{"PomOfOneDependencyReadsTheNext",
                  {R"(<project xmlns="http://maven.apache.org/POM/4.0.0"
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"
    xsi:schemaLocation="http://maven.apache.org/POM/4.0.0 https://maven.apache.org/xsd/maven-4.0.0.xsd">
  <modelVersion>4.0.0</modelVersion>
  <artifactId>demo</artifactId>
  <version>1.0-SNAPSHOT</version>
  <dependencies>
    <dependency>
      <groupId>junit</groupId>
      <artifactId>junit</artifactId>
      <version>4.13.2</version>
      <scope>test</scope>
    </dependency>
  </dependencies>
</project>)"},
                  "sample",
                  "SampleBinding",
                  R"(CHECK(next.artifactId == std::optional<std::string>("other"));
CHECK(!next.schemaLocation);
CHECK(next.dependencies && next.dependencies->dependency.size() == 3);
CHECK(next.dependencies->dependency[2].artifactId == std::optional<std::string>("d"));
CHECK(!next.dependencies->dependency[1].scope);)",
                  {},
                  false,
                  R"(<project xmlns="http://maven.apache.org/POM/4.0.0">
  <modelVersion>4.0.0</modelVersion>
  <groupId>org.example</groupId>
  <artifactId>other</artifactId>
  <version>35.1-SNAPSHOT</version>
  <dependencies>
    <dependency><groupId>a</groupId><artifactId>b</artifactId><scope>test</scope></dependency>
    <dependency><groupId>c</groupId><artifactId>c</artifactId><version>1.2.3</version></dependency>
    <dependency><artifactId>d</artifactId><version>2.0</version><optional>true</optional></dependency>
  </dependencies>
</project>)"},
        TypedCase{"SeveralSamplesAndOptions",
                  {"<cfg><port>80</port></cfg>", "<cfg><port>x</port><host>h</host></cfg>"},
                  "conf",
                  "More1Binding",  // of more1.xml, the first by name
                  R"(CHECK(doc.port.size() == 1);
CHECK(doc.port[0] == "80");
CHECK(!doc.host);)",
                  {"--namespace", "conf", "--list", "/cfg/port"}}),
    [](const testing::TestParamInfo<TypedCase>& info) { return info.param.name; });

// A binding compiled against the runtime header of another tessaform stops
// at once and says what to do. The fake header in the binding's directory
// comes first, as the binding includes it in quotes.
TEST(TypedBindingRuntimeTest, RefusesToCompileAgainstAnotherRuntime) {
  // Each pair is a label for failure messages and the body of the fake header. The first body
  // leaves TESSAFORM_BINDING_RUNTIME undefined, so the binding's check has to cope with a missing
  // macro as well as with a different number. The two numbers must stay unequal to the one that
  // the tool generates for.
  const std::pair<const char*, const char*> runtimes[] = {
      {"from before the check", ""},
      {"older", "#define TESSAFORM_BINDING_RUNTIME 0\n"},
      {"newer", "#define TESSAFORM_BINDING_RUNTIME 1000000\n"}};
  for (const auto& [name, header] : runtimes) {
    // A new directory for each variant keeps the fake header of one round out of the next.
    TempDir dir;
    dir.Write("sample.xml", "<r a='1'/>");
    // The sample can be minimal, since only the binding's include of the runtime header matters. A
    // failure here leaves the whole test, so the remaining variants are not tried.
    ASSERT_EQ(RunProgram(TESSAFORM_EXE, {"--typed", "sample.xml"}, dir.path()).status, 0);
    // The file name must be exactly the one that the binding includes; under another name the
    // compiler would go on to look for the real runtime header.
    dir.Write("tessaform_binding.h", std::string("#pragma once\n") + header);
    dir.Write("use.cpp", "#include \"SampleBinding.h\"\n");
    const RunResult build = Shell(std::string(TESSAFORM_CXX) + " -fsyntax-only " +
                                      TESSAFORM_PARSER_CFLAGS + " -I. use.cpp 2>&1",
                                  dir.path());
    // A header this empty could break the build for other reasons, so the status alone proves
    // little. Finding the message shows that the version check was reached and spoke up.
    EXPECT_NE(build.status, 0) << name;
    EXPECT_NE(build.out.find("this binding was generated for runtime"), std::string::npos)
        << name << ": " << build.out;
    // Searched for apart from the first half, so whatever the message puts between the two, such
    // as a version number, does not matter to this test.
    EXPECT_NE(build.out.find("regenerate it with the tessaform that installed that "
                             "tessaform_binding.h"),
              std::string::npos)
        << name;
  }
}

// ReadEach of a type that no list holds, or with a callback of another
// signature, stops the build with a message that says so.
TEST(TypedBindingRuntimeTest, ReadEachRefusesWhatItCannotStream) {
  // In the sample below, <e> occurs twice under <r> and so is held in a list, <one> occurs once,
  // and <r> is the document element. One and R therefore have no stream, while E has one, which
  // leaves the callback's int parameter as the only fault in the third use. The first two messages
  // differ in the name of the function that was called. The arguments "" and "f.xml" are never
  // read, because the code is not run.
  const std::pair<const char*, const char*> uses[] = {
      {"sample::ReadEachString<sample::One>(\"\", [](const sample::One&) {});",
       "ReadEachString<Record>: no list of this binding holds Record, so it has no stream"},
      {"sample::ReadEach<sample::R>(\"f.xml\", [](const sample::R&) {});",
       "ReadEach<Record>: no list of this binding holds Record, so it has no stream"},
      {"sample::ReadEach<sample::E>(\"f.xml\", [](int) {});",
       "ReadEach: onRecord must take (const Record&) or (const Record&, const Root&)"},
  };
  // One directory and one generated binding serve all the uses; only use.cpp is overwritten in
  // each round.
  TempDir dir;
  dir.Write("sample.xml", "<r><e a='1'/><e a='2'/><one x='1'/></r>");
  ASSERT_EQ(RunProgram(TESSAFORM_EXE, {"--typed", "sample.xml"}, dir.path()).status, 0);
  for (const auto& [use, message] : uses) {
    // Use is never called. Compiling its body is enough, as that instantiates the template whose
    // message is wanted.
    dir.Write("use.cpp", std::string("#include \"SampleBinding.h\"\nvoid Use() { ") + use + " }\n");
    const RunResult build = Shell(std::string(TESSAFORM_CXX) + " -std=c++17 -fsyntax-only " +
                                      TESSAFORM_PARSER_CFLAGS + " -I. use.cpp 2>&1",
                                  dir.path());
    // Not fatal, so the other uses are still tried after one of them fails.
    EXPECT_NE(build.status, 0) << use;
    // A search, not a comparison, because the compiler surrounds the message with file positions
    // and notes on the instantiation, and may report further errors.
    EXPECT_NE(build.out.find(message), std::string::npos) << use << ": " << build.out;
  }
}

}  // namespace
