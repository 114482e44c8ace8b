// Generates parsers from samples, compiles them with a small driver against
// the runtime, and runs them on the sample and on another document of the
// same shape. Each case names the identifiers that the generated code must
// declare and spells out the values that its driver must print.

#include <gtest/gtest.h>

#include <sstream>

#include "support/test_support.h"

namespace {

// One record type that the generated header must offer. `type` serves twice in the driver, as the
// name of the record type and as the end of its accessor, so Item stands for both Item and
// GetItem(). `fields` are the record's members in the order in which the driver prints them, which
// need not be their order in the document.
struct ExpectedList {
  std::string type;
  std::vector<std::string> fields;
};

// One sample and what the parser generated from it must read. The C++ names in here are compiled
// into the driver, so a wrong class, list type, field or entry shows up as a failed build, while a
// wrong value shows up as a difference in the printed text.
struct ParserCase {
  const char* name;
  // Written to the test directory under this name and handed to the generator as it stands. The
  // two names below follow from its stem up to the first dot: dup.names.xml gives DupParser and
  // CDupParser, while my-config.xml gives My-configParser for the files but CMy_configParser for
  // the class.
  std::string sampleFile;
  std::string header;     // the generated files' name, without .h or .cpp
  std::string className;  // the class they declare
  // Also decides which fields are required. A child element that each record has here must be
  // present in later documents, and one that some record lacks may be missing. In the catalog
  // sample id is in all three products and color in only one, so a product without id fails the
  // parse and one without color reads an empty color.
  std::string sample;
  // Compared as a whole with the driver's output, so it needs the heading of each list with its
  // count, a line for each record, and a line for each entry.
  std::string sampleValues;  // what the driver prints for the sample
  std::string other;         // the same shape with other values and counts
  std::string otherValues;
  std::string missingChild;  // a record lacks a field that every record of the sample has
  // Printed before the entries and in this order, so it fixes the order of the expected text.
  // Nested lists come out flat: in the library sample the two books of the first shelf and the one
  // of the second make a single list of 3. The outer braces are empty in cases that have single
  // values only.
  std::vector<ExpectedList> lists;
  // Enumerators of the class, each of which the driver passes to GetXMLValueByType(). Equal
  // element names are told apart by a step of their path, as in ServerName and ClientName, or by a
  // number where the name is still taken, as in Hostname_2.
  std::vector<std::string> entries;
};

// GoogleTest finds this overload through the argument's type and uses it to print a parameter.
// Without it, a failure would show the raw bytes of the struct.
void PrintTo(const ParserCase& c, std::ostream* out) { *out << c.name; }

// Prints every list and every entry of `parser`: "list T n", then one line
// per record with " field=[value]" per field, then "entry E=[value]" per entry.
std::string PrintingSource(const ParserCase& c) {
  std::ostringstream s;
  for (const ExpectedList& list : c.lists) {
    // For the type Item this writes a printf of parser.GetItem().size() and a loop over const
    // Item& record. The type stands without the class in front, so it has to be declared outside
    // the class. The doubled backslashes leave an escape sequence in the written source, which the
    // driver's compiler then turns into the line break.
    s << "  std::printf(\"list " << list.type << " %zu\\n\", parser.Get" << list.type
      << "().size());\n"
      << "  for (const " << list.type << "& record : parser.Get" << list.type << "()) {\n";
    // Field names become part of the format text itself, so they may hold no percent sign and no
    // quote. The brackets keep blanks at the ends of a value visible: a label with two spaces on
    // either side of the word must come back with all four.
    for (const std::string& field : list.fields)
      s << "    std::printf(\" " << field << "=[%s]\", record." << field << ".c_str());\n";
    // Ends the record's line and closes the loop. Each field starts with a blank, so a config
    // record prints as a blank, id=[1], a blank and label=[First], all on one line.
    s << "    std::printf(\"\\n\");\n  }\n";
  }
  for (const std::string& entry : c.entries) {
    // The entry is named through the class, as in CConfigParser::Name, so the driver compiles only
    // if the class declares it. The value may be a temporary string; its c_str() stays valid
    // because the temporary lives until the printf statement has ended.
    s << "  std::printf(\"entry " << entry << "=[%s]\\n\", parser.GetXMLValueByType(" << c.className
      << "::" << entry << ").c_str());\n";
  }
  return s.str();
}

// Parses the file and prints what the parser read.
std::string DriverSource(const ParserCase& c) {
  // A failed parse is printed and still exits with 0, so the tests can compare it as text, and any
  // other status means that the driver itself broke down. The first parameter of main() has no
  // name because it is not used, and a warning about it would fail the tests, which want no
  // compiler output.
  return "#include <cstdio>\n#include \"" + c.header + ".h\"\n" +
         "int main(int, char* argv[]) {\n" + "  " + c.className + " parser(argv[1]);\n" +
         "  if (!parser.Parse()) {\n    std::printf(\"parse failed\\n\");\n    return 0;\n  }\n" +
         PrintingSource(c) + "  return 0;\n}\n";
}

// Parses the file, then removes it (argv[2] "remove") or cuts it short
// (argv[2] "break"), parses it again and prints what the parser holds then.
std::string ReparsingDriverSource(const ParserCase& c) {
  // Exits with 1 when the first parse fails or the file cannot be changed, so with status 0 the
  // second Parse() did meet a changed file. The file is closed before that call, as the shortened
  // text may stay in the stream's buffer until then. That text ends inside an open name element
  // and so is not well formed. Both calls go to one object, which makes visible what the first has
  // left in it.
  return "#include <cstdio>\n#include <cstring>\n#include \"" + c.header + ".h\"\n" +
         "int main(int, char* argv[]) {\n" + "  " + c.className + " parser(argv[1]);\n" +
         "  if (!parser.Parse()) return 1;\n"
         "  if (std::strcmp(argv[2], \"remove\") == 0) {\n"
         "    if (std::remove(argv[1]) != 0) return 1;\n"
         "  } else {\n"
         "    std::FILE* file = std::fopen(argv[1], \"w\");\n"
         "    if (!file || std::fputs(\"<config><name>\", file) < 0 || std::fclose(file) != 0)"
         " return 1;\n"
         "  }\n"
         "  std::printf(\"second Parse() %s\\n\", parser.Parse() ? \"true\" : \"false\");\n" +
         PrintingSource(c) + "  return 0;\n}\n";
}

// A shell is needed to split the compiler flags, which come as one string, into separate arguments
// and to carry out the 2>&1. Nothing in the command is quoted, so file names in it must hold no
// blanks or characters that the shell treats specially.
RunResult Shell(const std::string& command, const std::string& workDir) {
  return RunProgram("/bin/sh", {"-c", command}, workDir);
}

// Generates the parser of `c` into `dir` and writes its driver; returns the
// sources to compile.
std::string Generate(const ParserCase& c, const TempDir& dir, const std::string& driver) {
  dir.Write(c.sampleFile, c.sample);
  // EXPECT and not ASSERT, since a fatal assertion can only stand in a function that returns void.
  // After a failed generation the build is still tried and fails for want of its sources, so the
  // first failure reported is the one to look at.
  EXPECT_EQ(RunProgram(TESSAFORM_EXE, {c.sampleFile}, dir.path()).status, 0);
  dir.Write("driver.cpp", driver);
  // Both names are relative, so the command that takes them must run in `dir`. The generator wrote
  // its files there because that was its working directory.
  return c.header + ".cpp driver.cpp";
}

// Builds `driver` for the parser of `c` in `dir` with the project's
// compiler; returns what the compiler printed, which must be nothing.
RunResult BuildDriver(const ParserCase& c, const TempDir& dir, const std::string& driver) {
  // Generate() is called while the command is put together, so the sources exist before the shell
  // starts. The -I. lets the driver find the generated header, the libraries stand behind the
  // sources for linkers that resolve symbols in order, and the 2>&1 brings the compiler's messages
  // into `out`, where the tests look for them.
  return Shell(std::string(TESSAFORM_CXX) + " " + TESSAFORM_PARSER_CFLAGS + " -I. " +
                   Generate(c, dir, driver) + " " + TESSAFORM_PARSER_LIBS + " -o driver 2>&1",
               dir.path());
}

// Uses the driver that parses once and prints, for the tests that do not need a second Parse().
RunResult BuildDriver(const ParserCase& c, const TempDir& dir) {
  return BuildDriver(c, dir, DriverSource(c));
}

// The document reaches the parser as argv[1] and may be a relative name, since the driver runs in
// `dir`. The status check is there for crashes: a document that the parser turns down still gives
// status 0, and the caller sees it as the text "parse failed".
std::string ReadWithDriver(const TempDir& dir, const std::string& file) {
  const RunResult run = RunProgram(dir.path() + "/driver", {file}, dir.path());
  EXPECT_EQ(run.status, 0) << file << "\n" << run.err;
  return run.out;
}

// The document with a default namespace declared on its document element.
std::string WithDefaultNamespace(const std::string& xml) {
  // Looks for the document element and passes over the XML declaration, comments and a DOCTYPE,
  // whose second character is '?' or '!'. The document must have an element, as the second
  // substr() below throws when the search ran off the end.
  std::size_t open = xml.find('<');
  while (open != std::string::npos && (xml[open + 1] == '?' || xml[open + 1] == '!'))
    open = xml.find('<', open + 1);
  // The name ends at white space, at the slash of an empty element or at the closing bracket. In a
  // text that begins with the config tag this is position 7, right behind the name. Attributes
  // that are already there, such as a prefix declaration, move behind the new one.
  const std::size_t nameEnd = xml.find_first_of(" \t\r\n/>", open);
  return xml.substr(0, nameEnd) + " xmlns='urn:tessaform-test'" + xml.substr(nameEnd);
}

// GoogleTest makes a new fixture for each test, so `dir_` starts empty and the two tests of a case
// each generate the parser for themselves.
class CompiledParserTest : public testing::TestWithParam<ParserCase> {
 protected:
  TempDir dir_;
};

// A check by a second compiler. With -fsyntax-only nothing is written or linked, so the command
// names no libraries, and no driver is run in this test.
TEST_P(CompiledParserTest, ClangAcceptsTheGeneratedCode) {
  const std::string clang = TESSAFORM_CLANGXX;
  // An empty path means that there is no clang++ to use; the case is then reported as skipped and
  // not as failed.
  if (clang.empty()) GTEST_SKIP() << "clang++ is not installed";
  const RunResult check = Shell(clang + " -fsyntax-only " + TESSAFORM_PARSER_CFLAGS + " -I. " +
                                    Generate(GetParam(), dir_, DriverSource(GetParam())) + " 2>&1",
                                dir_.path());
  // The compiler's messages arrive in `out` through the 2>&1. Status 0 alone would still allow
  // warnings, so the text is checked as well.
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "") << "clang++ must accept the generated code without warnings";
}

// Builds the driver once and runs it on several documents: the sample, the sample in a default
// namespace, one with other values, and then input that must be refused. The binary stays the same
// throughout, so each result comes from what the generator learned from the sample alone.
TEST_P(CompiledParserTest, ReadsDocumentsOfTheSampleShape) {
  const ParserCase& c = GetParam();
  const RunResult build = BuildDriver(c, dir_);
  // Every run below needs the driver, so a failed build ends the test here. Compiler output from a
  // build that worked is recorded as a failure, but the documents are still read.
  ASSERT_EQ(build.status, 0) << build.out;
  EXPECT_EQ(build.out, "") << "the generated code must compile without warnings";

  const auto read = [&](const std::string& file) { return ReadWithDriver(dir_, file); };
  EXPECT_EQ(read(c.sampleFile), c.sampleValues);
  // The added declaration puts the names without a prefix into a namespace, yet the expected text
  // stays that of the plain sample.
  EXPECT_EQ(read(dir_.Write("namespaced.xml", WithDefaultNamespace(c.sample))), c.sampleValues)
      << "names are matched as written, whatever their namespace";
  // In the config case this document puts version before name, label before id in its first
  // record, and has three records instead of two. A parser that had taken over the order or the
  // count of its sample would fail here.
  EXPECT_EQ(read(dir_.Write("other.xml", c.other)), c.otherValues);
  // No file of this name was written, so here the parse fails for lack of a document. The next
  // line gives it a file that exists but closes `a` while `b` is still open.
  EXPECT_EQ(read("missing.xml"), "parse failed\n");
  EXPECT_EQ(read(dir_.Write("broken.xml", "<a><b></a>")), "parse failed\n");
  // Empty in the cases without lists, which have no record that could lack a field. In the config
  // case the one item has an id but no label, and the sample had both in each item.
  if (!c.missingChild.empty()) {
    EXPECT_EQ(read(dir_.Write("lacking.xml", c.missingChild)), "parse failed\n");
  }
}

// The sample of the first case, which a second Parse() also reads.
const char kConfigSample[] =
    "<config><name>demo</name><version>1.0</version><items>"
    "<item><id>1</id><label>First</label></item>"
    "<item><id>2</id><label>Second</label></item></items></config>";

// An entry's name is lower-cased behind its first letter and, on a clash, takes a step of its path
// in front: HostName under Server and Client gives ServerHostname and ClientHostname, while the
// single Port stays Port. A field keeps the element's own case, as Key and Value do, but my-id
// becomes my_id and class becomes class_. The last argument names each test after its case, so
// case names must be unique and use only characters that GoogleTest accepts in a test name.
INSTANTIATE_TEST_SUITE_P(
    Parsers, CompiledParserTest,
    testing::Values(
        ParserCase{"Config",
                   "config.xml",
                   "ConfigParser",
                   "CConfigParser",
                   kConfigSample,
                   "list Item 2\n id=[1] label=[First]\n id=[2] label=[Second]\n"
                   "entry Name=[demo]\nentry Version=[1.0]\n",
                   "<config>\n  <version>2.5</version>\n  <name>other &amp; more</name>\n"
                   "  <items>\n    <item><label>L1</label><id>10</id></item>\n"
                   "    <item><id>20</id><label>L2</label></item>\n"
                   "    <item><id>30</id><label>  spaced  </label></item>\n  </items>\n</config>",
                   "list Item 3\n id=[10] label=[L1]\n id=[20] label=[L2]\n"
                   " id=[30] label=[  spaced  ]\nentry Name=[other & more]\nentry Version=[2.5]\n",
                   "<config><items><item><id>1</id></item></items></config>",
                   {{"Item", {"id", "label"}}},
                   {"Name", "Version"}},
        ParserCase{"Lists",
                   "shop.xml",
                   "ShopParser",
                   "CShopParser",
                   "<shop><owner>Ann</owner><items>"
                   "<item><id>1</id><price>9.50</price></item>"
                   "<item><id>2</id><price>3.25</price></item></items>"
                   "<orders><order><number>77</number><customer>Bo</customer></order></orders>"
                   "</shop>",
                   "list Item 2\n id=[1] price=[9.50]\n id=[2] price=[3.25]\n"
                   "list Order 1\n customer=[Bo] number=[77]\nentry Owner=[Ann]\n",
                   "<shop><owner>Cy</owner><items><item><id>5</id><price>1</price></item></items>"
                   "<orders><order><number>1</number><customer>A</customer></order>"
                   "<order><number>2</number><customer>B</customer></order>"
                   "<order><number>3</number><customer>C</customer></order></orders></shop>",
                   "list Item 1\n id=[5] price=[1]\nlist Order 3\n customer=[A] number=[1]\n"
                   " customer=[B] number=[2]\n customer=[C] number=[3]\nentry Owner=[Cy]\n",
                   "<shop><orders><order><number>1</number></order></orders></shop>",
                   {{"Item", {"id", "price"}}, {"Order", {"customer", "number"}}},
                   {"Owner"}},
        ParserCase{"ClashingNames",
                   "config.xml",
                   "ConfigParser",
                   "CConfigParser",
                   "<config><server><name>s</name><port>1</port></server>"
                   "<client><name>c</name><host>h</host></client><name>top</name></config>",
                   "entry ServerName=[s]\nentry Port=[1]\nentry Host=[h]\nentry ClientName=[c]\n"
                   "entry Name=[top]\n",
                   "<config><name>TOP</name><client><host>H</host><name>C</name></client>"
                   "<server><port>2</port><name>S</name></server></config>",
                   "entry ServerName=[S]\nentry Port=[2]\nentry Host=[H]\nentry ClientName=[C]\n"
                   "entry Name=[TOP]\n",
                   "",
                   {},
                   {"ServerName", "Port", "Host", "ClientName", "Name"}},
        ParserCase{"NestedLists",
                   "library.xml",
                   "LibraryParser",
                   "CLibraryParser",
                   "<library><owner>Dee</owner><shelves>"
                   "<shelf><label>A</label><books><book><title>a1</title></book>"
                   "<book><title>a2</title></book></books></shelf>"
                   "<shelf><label>B</label><books><book><title>b1</title></book></books></shelf>"
                   "</shelves></library>",
                   "list Shelf 2\n label=[A]\n label=[B]\n"
                   "list Book 3\n title=[a1]\n title=[a2]\n title=[b1]\nentry Owner=[Dee]\n",
                   "<library><owner>Eve</owner><shelves>"
                   "<shelf><label>X</label><books><book><title>x1</title></book></books></shelf>"
                   "<shelf><label>Y</label><books/></shelf>"
                   "<shelf><label>Z</label><books><book><title>z1</title></book>"
                   "<book><title>z2</title></book><book><title>z3</title></book></books></shelf>"
                   "</shelves></library>",
                   "list Shelf 3\n label=[X]\n label=[Y]\n label=[Z]\n"
                   "list Book 4\n title=[x1]\n title=[z1]\n title=[z2]\n title=[z3]\n"
                   "entry Owner=[Eve]\n",
                   "<library><shelves><shelf><books/></shelf></shelves></library>",
                   {{"Shelf", {"label"}}, {"Book", {"title"}}},
                   {"Owner"}},
        ParserCase{
            "Capitals",
            "Deploy.xml",
            "DeployParser",
            "CDeployParser",
            "<Config><Server><HostName>alpha</HostName><Port>80</Port></Server>"
            "<Client><HostName>beta</HostName></Client><Items>"
            "<Item><Key>k1</Key><Value>v1</Value></Item>"
            "<Item><Key>k2</Key><Value>v2</Value></Item></Items></Config>",
            "list Item 2\n Key=[k1] Value=[v1]\n Key=[k2] Value=[v2]\n"
            "entry ServerHostname=[alpha]\nentry Port=[80]\nentry ClientHostname=[beta]\n",
            "<Config><Server><HostName>gamma</HostName><Port>8080</Port></Server>"
            "<Client><HostName>delta</HostName></Client><Items>"
            "<Item><Key>k9</Key><Value>v9</Value></Item></Items></Config>",
            "list Item 1\n Key=[k9] Value=[v9]\n"
            "entry ServerHostname=[gamma]\nentry Port=[8080]\nentry ClientHostname=[delta]\n",
            "<Config><Items><Item><Key>k</Key></Item></Items></Config>",
            {{"Item", {"Key", "Value"}}},
            {"ServerHostname", "Port", "ClientHostname"}},
        // Two tags make tags a list group: one record per tags element.
        ParserCase{"MixedContent",
                   "doc.xml",
                   "DocParser",
                   "CDocParser",
                   "<doc><title>T</title><para>one <b>bold</b> two</para>"
                   "<tags><tag>x</tag><tag>y</tag></tags></doc>",
                   "list Tags 1\n tag=[x]\nentry Para=[one bold two]\nentry Title=[T]\n"
                   "entry B=[bold]\n",
                   "<doc><title>U</title><para>uno <b>fett</b> due</para>"
                   "<tags><tag>p</tag></tags></doc>",
                   "list Tags 1\n tag=[p]\nentry Para=[uno fett due]\nentry Title=[U]\n"
                   "entry B=[fett]\n",
                   "<doc><tags/></doc>",
                   {{"Tags", {"tag"}}},
                   {"Para", "Title", "B"}},
        // Hyphens, dots, prefixes and keywords in names, and a hyphenated
        // file name: the files keep it, the class does not.
        ParserCase{"UnsafeNames",
                   "my-config.xml",
                   "My-configParser",
                   "CMy_configParser",
                   "<config xmlns:x='urn:x'><my-field>f</my-field><a.b>d</a.b>"
                   "<x:name>n</x:name><public>p</public><true>t</true><string>s</string><items>"
                   "<item><my-id>1</my-id><x:v>a</x:v><class>c1</class><string>s1</string>"
                   "<true>y1</true></item>"
                   "<item><my-id>2</my-id><x:v>b</x:v><class>c2</class><string>s2</string>"
                   "<true>y2</true></item></items></config>",
                   "list Item 2\n class_=[c1] my_id=[1] string_=[s1] true_=[y1] x_v=[a]\n"
                   " class_=[c2] my_id=[2] string_=[s2] true_=[y2] x_v=[b]\n"
                   "entry A_b=[d]\nentry My_field=[f]\nentry Public=[p]\nentry String=[s]\n"
                   "entry True=[t]\nentry X_name=[n]\n",
                   "<config xmlns:x='urn:x'><x:name>N</x:name><true>T</true>"
                   "<my-field>F</my-field><a.b>D</a.b><public>P</public><string>S</string><items>"
                   "<item><class>c9</class><true>y9</true><string>s9</string><x:v>z</x:v>"
                   "<my-id>9</my-id></item></items></config>",
                   "list Item 1\n class_=[c9] my_id=[9] string_=[s9] true_=[y9] x_v=[z]\n"
                   "entry A_b=[D]\nentry My_field=[F]\nentry Public=[P]\nentry String=[S]\n"
                   "entry True=[T]\nentry X_name=[N]\n",
                   "<config xmlns:x='urn:x'><items><item><my-id>1</my-id></item></items></config>",
                   {{"Item", {"class_", "my_id", "string_", "true_", "x_v"}}},
                   {"A_b", "My_field", "Public", "String", "True", "X_name"}},
        // Entries that repeat, an entry named like a type, a name beyond
        // ASCII, and a dotted file name.
        ParserCase{"ClashingIdentifiers",
                   "dup.names.xml",
                   "DupParser",
                   "CDupParser",
                   "<r><param>top</param><params><param><n>1</n></param><param><n>2</n></param>"
                   "</params><server><port>1</port></server><client><port>2</port></client>"
                   "<HostName>h1</HostName><hostName>h2</hostName><Élément>e</Élément></r>",
                   "list Param 2\n n=[1]\n n=[2]\nentry Hostname=[h1]\nentry Hostname_2=[h2]\n"
                   "entry Param_2=[top]\nentry élément=[e]\nentry ServerPort=[1]\n"
                   "entry ClientPort=[2]\n",
                   "<r><hostName>H2</hostName><HostName>H1</HostName><param>TOP</param>"
                   "<Élément>E</Élément><client><port>4</port></client><server><port>3</port>"
                   "</server><params><param><n>7</n></param></params></r>",
                   "list Param 1\n n=[7]\nentry Hostname=[H1]\nentry Hostname_2=[H2]\n"
                   "entry Param_2=[TOP]\nentry élément=[E]\nentry ServerPort=[3]\n"
                   "entry ClientPort=[4]\n",
                   "<r><params><param/></params></r>",
                   {{"Param", {"n"}}},
                   {"Hostname", "Hostname_2", "Param_2", "élément", "ServerPort", "ClientPort"}},
        // Comments are no data; a CDATA section's text is read.
        ParserCase{"CommentsAndCdata",
                   "notes.xml",
                   "NotesParser",
                   "CNotesParser",
                   "<notes><!-- about --><title>T</title><body><![CDATA[<b>x</b>]]></body>"
                   "<entries><entry><!-- first --><key>k1</key><text>t1</text></entry>"
                   "<entry><key>k2</key><!-- between --><text>t2</text></entry></entries></notes>",
                   "list Entry 2\n key=[k1] text=[t1]\n key=[k2] text=[t2]\nentry Title=[T]\n"
                   "entry _cdata_section=[<b>x</b>]\n",
                   "<notes><title>U</title><body><![CDATA[a & b]]></body>"
                   "<entries><entry><text>u1</text><key>j1</key></entry></entries></notes>",
                   "list Entry 1\n key=[j1] text=[u1]\nentry Title=[U]\n"
                   "entry _cdata_section=[a & b]\n",
                   "<notes><entries><entry><key>k</key></entry></entries></notes>",
                   {{"Entry", {"key", "text"}}},
                   {"Title", "_cdata_section"}},
        // Fields that some records of the sample lack read as empty; a
        // field that all have is still required.
        ParserCase{"RecordsWithDifferentFields",
                   "catalog.xml",
                   "CatalogParser",
                   "CCatalogParser",
                   "<catalog><products><product><id>1</id><name>A</name></product>"
                   "<product><id>2</id><color>red</color></product>"
                   "<product><id>3</id></product></products></catalog>",
                   "list Product 3\n color=[] id=[1] name=[A]\n color=[red] id=[2] name=[]\n"
                   " color=[] id=[3] name=[]\n",
                   "<catalog><products><product><name>B</name><id>9</id><color>blue</color>"
                   "</product><product><id>8</id></product></products></catalog>",
                   "list Product 2\n color=[blue] id=[9] name=[B]\n color=[] id=[8] name=[]\n",
                   "<catalog><products><product><name>x</name></product></products></catalog>",
                   {{"Product", {"color", "id", "name"}}},
                   {}},
        // A processing instruction is listed but no element a parser can
        // select: its field reads as empty, and Parse() still succeeds.
        ParserCase{"InstructionsInRecords",
                   "book.xml",
                   "BookParser",
                   "CBookParser",
                   "<book><items><item><?dbhtml dir='a'?><id>1</id></item>"
                   "<item><?dbhtml dir='b'?><id>2</id></item></items></book>",
                   "list Item 2\n dbhtml=[] id=[1]\n dbhtml=[] id=[2]\n",
                   "<book><items><item><id>9</id></item></items></book>",
                   "list Item 1\n dbhtml=[] id=[9]\n",
                   "<book><items><item/></items></book>",
                   {{"Item", {"dbhtml", "id"}}},
                   {}},
        // A child that repeats inside one record counts that record once:
        // the second product lacks a tag, so tag stays optional.
        ParserCase{"ChildRepeatedInARecord",
                   "products.xml",
                   "ProductsParser",
                   "CProductsParser",
                   "<products><product><id>1</id><tag>a</tag><tag>b</tag></product>"
                   "<product><id>2</id></product></products>",
                   "list Product 2\n id=[1] tag=[a]\n id=[2] tag=[]\n",
                   "<products><product><id>7</id></product><product><tag>t</tag><id>8</id>"
                   "<tag>u</tag></product><product><id>9</id><tag>v</tag></product></products>",
                   "list Product 3\n id=[7] tag=[]\n id=[8] tag=[t]\n id=[9] tag=[v]\n",
                   "<products><product><tag>a</tag></product></products>",
                   {{"Product", {"id", "tag"}}},
                   {}},
        // The names of the class's own members are taken before any type or
        // entry: a type Parse would be hidden by Parse(), an entry of one of
        // these names would clash in the class. Names that begin with a
        // lower-case ASCII letter (m_strFilePath, m_pXmlDoc, m_v<Type>) are
        // out of reach, as every type and entry starts capitalised.
        ParserCase{"RecordsNamedParse",
                   "parse.xml",
                   "ParseParser",
                   "CParseParser",
                   "<r><items><parse><n>1</n></parse><parse><n>2</n></parse></items></r>",
                   "list Parse_2 2\n n=[1]\n n=[2]\n",
                   "<r><items><parse><n>3</n></parse></items></r>",
                   "list Parse_2 1\n n=[3]\n",
                   "<r><items><parse/></items></r>",
                   {{"Parse_2", {"n"}}},
                   {}},
        ParserCase{"EntryNamedParse",
                   "r.xml",
                   "RParser",
                   "CRParser",
                   "<r><parse>p</parse><name>n</name></r>",
                   "entry Name=[n]\nentry Parse_2=[p]\n",
                   "<r><name>N</name><parse>P</parse></r>",
                   "entry Name=[N]\nentry Parse_2=[P]\n",
                   "",
                   {},
                   {"Name", "Parse_2"}},
        // The class name is an entry when the file's stem starts with a
        // digit and one clash puts the prefix c1 before parser.
        ParserCase{"EntryNamedAsTheClass",
                   "1.xml",
                   "1Parser",
                   "C1Parser",
                   "<r><c1><parser>a</parser></c1><parser>b</parser></r>",
                   "entry C1Parser_2=[a]\nentry RParser=[b]\n",
                   "<r><parser>B</parser><c1><parser>A</parser></c1></r>",
                   "entry C1Parser_2=[A]\nentry RParser=[B]\n",
                   "",
                   {},
                   {"C1Parser_2", "RParser"}},
        ParserCase{"EntryNamedAsAListAccessor",
                   "r.xml",
                   "RParser",
                   "CRParser",
                   "<r><get><item>g</item></get><z><item>z</item></z>"
                   "<items><item><n>1</n></item><item><n>2</n></item></items></r>",
                   "list Item 2\n n=[1]\n n=[2]\nentry GetItem_2=[g]\nentry ZItem=[z]\n",
                   "<r><z><item>Z</item></z><get><item>G</item></get>"
                   "<items><item><n>3</n></item></items></r>",
                   "list Item 1\n n=[3]\nentry GetItem_2=[G]\nentry ZItem=[Z]\n",
                   "<r><items><item/></items></r>",
                   {{"Item", {"n"}}},
                   {"GetItem_2", "ZItem"}},
        // A clash prefixes the next path step, and /r keeps Type once the
        // clash of a and z/a has used its one step; so data/type, then
        // em/data/type, reach EmDataType.
        ParserCase{"EntryNamedAsTheEnumeration",
                   "r.xml",
                   "RParser",
                   "CRParser",
                   "<r><a>1</a><type>2</type><z><a>3</a></z><data><type>4</type></data>"
                   "<em><data><type>5</type></data></em></r>",
                   "entry RA=[1]\nentry Type=[2]\nentry ZA=[3]\nentry RDataType=[4]\n"
                   "entry EmDataType_2=[5]\n",
                   "<r><em><data><type>E</type></data></em><data><type>D</type></data>"
                   "<z><a>C</a></z><type>B</type><a>A</a></r>",
                   "entry RA=[A]\nentry Type=[B]\nentry ZA=[C]\nentry RDataType=[D]\n"
                   "entry EmDataType_2=[E]\n",
                   "",
                   {},
                   {"RA", "Type", "ZA", "RDataType", "EmDataType_2"}},
        // The same climb over six steps. Each holder on the way keeps its
        // name because its w has used up its last step.
        ParserCase{"EntryNamedAsTheValueReader",
                   "r.xml",
                   "RParser",
                   "CRParser",
                   "<r><a>1</a><type>2</type><w>0</w><z><a>3</a></z>"
                   "<by><type>4</type><w>1</w></by>"
                   "<value><by><type>5</type><w>2</w></by></value>"
                   "<l><value><by><type>6</type><w>3</w></by></value></l>"
                   "<m><l><value><by><type>7</type><w>4</w></by></value></l></m>"
                   "<x><m><l><value><by><type>8</type><w>5</w></by></value></l></m></x>"
                   "<get><x><m><l><value><by><type>9</type></by></value></l></m></x></get></r>",
                   "entry ByType=[4]\nentry ValueByType=[5]\nentry LValueByType=[6]\n"
                   "entry MLValueByType=[7]\nentry XMLValueByType=[8]\n"
                   "entry GetXMLValueByType_2=[9]\n",
                   "<r><get><x><m><l><value><by><type>nine</type></by></value></l></m></x></get>"
                   "<a>A</a><type>T</type><w>W</w><z><a>Z</a></z>"
                   "<by><type>four</type><w>1</w></by>"
                   "<value><by><type>five</type><w>2</w></by></value>"
                   "<l><value><by><type>six</type><w>3</w></by></value></l>"
                   "<m><l><value><by><type>seven</type><w>4</w></by></value></l></m>"
                   "<x><m><l><value><by><type>eight</type><w>5</w></by></value></l></m></x></r>",
                   "entry ByType=[four]\nentry ValueByType=[five]\nentry LValueByType=[six]\n"
                   "entry MLValueByType=[seven]\nentry XMLValueByType=[eight]\n"
                   "entry GetXMLValueByType_2=[nine]\n",
                   "",
                   {},
                   {"ByType", "ValueByType", "LValueByType", "MLValueByType", "XMLValueByType",
                    "GetXMLValueByType_2"}}),
    [](const testing::TestParamInfo<ParserCase>& info) { return info.param.name; });

// One parser, generated from a sample whose prefix is declared below the
// document element, reads documents that write the same data differently.
const ParserCase kNamespacedShop{
    "NamespacedShop",
    "shop.xml",
    "ShopParser",
    "CShopParser",
    "<shop><owner>Ann</owner><x:data xmlns:x='urn:x'><items>"
    "<item><id>1</id><x:label>A</x:label></item><item><id>2</id><x:label>B</x:label></item>"
    "</items></x:data></shop>",
    "",
    "",
    "",
    "",
    {{"Item", {"id", "x_label"}}},
    {"Owner"}};

// A document for the parser built from kNamespacedShop. `values` is the driver's whole output, so
// the Item list with its count comes first and the Owner entry last.
struct DocumentCase {
  const char* name;
  std::string document;
  std::string values;  // what the driver prints
};

// Makes GoogleTest show a case by its name when it fails, in place of the struct's bytes.
void PrintTo(const DocumentCase& c, std::ostream* out) { *out << c.name; }

// All documents go through one driver. GoogleTest makes a new fixture object for each case, so the
// directory and the build result are static in order to outlast it.
class RuntimeDocumentTest : public testing::TestWithParam<DocumentCase> {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    // The directory has to be there first, because BuildDriver() puts the sample, the generated
    // sources and the driver into it. The result is only stored at this point. Each case checks it
    // for itself, so a failed build fails the cases and shows what the compiler said.
    build_ = new RunResult(BuildDriver(kNamespacedShop, *dir_));
  }
  // Runs once, after the last case. The directory must last until then, since each case writes its
  // document there and starts the driver from it.
  static void TearDownTestSuite() {
    delete build_;
    delete dir_;
  }

  static TempDir* dir_;
  static RunResult* build_;
};

// Both are null until SetUpTestSuite() has run, so they may be used in a test body but not while
// the list of cases is being put together.
TempDir* RuntimeDocumentTest::dir_ = nullptr;
RunResult* RuntimeDocumentTest::build_ = nullptr;

TEST_P(RuntimeDocumentTest, ReadsTheValuesAsWritten) {
  // Without this stop, a failed build would go on to start a driver that is not there, and the
  // compiler's message would be followed by misleading ones.
  ASSERT_EQ(build_->status, 0) << build_->out;
  // The file name is the same in each case, so a document replaces the one before it. Cases that
  // share a directory must therefore run one after the other.
  EXPECT_EQ(ReadWithDriver(*dir_, dir_->Write("document.xml", GetParam().document)),
            GetParam().values);
}

// One complete record for this parser. It uses the prefix x without declaring it, so it can only
// be placed inside an element that does, as x:data does in the cases below.
const char kRecord[] = "<item><id>1</id><x:label>A</x:label></item>";

// Names are compared as they are spelled, prefix included, and not by the namespace behind them:
// the sample binds x to urn:x, yet a record that binds it to urn:y, or a label that binds it once
// more, reads the same. A comment inside a value does not end it, so A and B on either side read
// as AB. An items element with nothing in it is a list of 0 records and no failure, unlike a
// record that lacks a required field.
INSTANTIATE_TEST_SUITE_P(
    Documents, RuntimeDocumentTest,
    testing::Values(
        DocumentCase{"TheSample", kNamespacedShop.sample,
                     "list Item 2\n id=[1] x_label=[A]\n id=[2] x_label=[B]\nentry Owner=[Ann]\n"},
        DocumentCase{"DefaultNamespace",
                     std::string("<shop xmlns='urn:s'><owner>O</owner><x:data xmlns:x='urn:x'>"
                                 "<items>") +
                         kRecord + "</items></x:data></shop>",
                     "list Item 1\n id=[1] x_label=[A]\nentry Owner=[O]\n"},
        DocumentCase{"PrefixDeclaredAtTheRecord",
                     "<shop><owner>O</owner><x:data xmlns:x='urn:x'><items>"
                     "<item xmlns:x='urn:y'><id>1</id><x:label>A</x:label></item>"
                     "</items></x:data></shop>",
                     "list Item 1\n id=[1] x_label=[A]\nentry Owner=[O]\n"},
        DocumentCase{"OnePrefixBoundTwice",
                     "<shop><owner>O</owner><x:data xmlns:x='urn:one'><items>"
                     "<item><id>1</id><x:label xmlns:x='urn:two'>L</x:label></item>"
                     "</items></x:data></shop>",
                     "list Item 1\n id=[1] x_label=[L]\nentry Owner=[O]\n"},
        DocumentCase{"CdataValue",
                     "<shop><owner><![CDATA[a<b]]></owner><x:data xmlns:x='urn:x'><items>"
                     "<item><id><![CDATA[1&2]]></id><x:label>A</x:label></item>"
                     "</items></x:data></shop>",
                     "list Item 1\n id=[1&2] x_label=[A]\nentry Owner=[a<b]\n"},
        DocumentCase{"CommentsInARecord",
                     "<shop><owner>O<!--o--></owner><x:data xmlns:x='urn:x'><items>"
                     "<item><!--c--><id>1</id><x:label>A<!--d-->B</x:label></item>"
                     "</items></x:data></shop>",
                     "list Item 1\n id=[1] x_label=[AB]\nentry Owner=[O]\n"},
        DocumentCase{"Entity",
                     std::string("<!DOCTYPE shop [<!ENTITY e 'E &amp; co'>]><shop><owner>&e;"
                                 "</owner><x:data xmlns:x='urn:x'><items>") +
                         kRecord + "</items></x:data></shop>",
                     "list Item 1\n id=[1] x_label=[A]\nentry Owner=[E & co]\n"},
        DocumentCase{"NoRecords",
                     "<shop><owner>O</owner><x:data xmlns:x='urn:x'><items/></x:data></shop>",
                     "list Item 0\nentry Owner=[O]\n"}),
    [](const testing::TestParamInfo<DocumentCase>& info) { return info.param.name; });

// A Parse() that fails leaves the lists as the last Parse() that succeeded
// filled them; the document is gone, so every entry reads empty.
const ParserCase kReparsedConfig{"ReparsedConfig",
                                 "config.xml",
                                 "ConfigParser",
                                 "CConfigParser",
                                 kConfigSample,
                                 "",
                                 "",
                                 "",
                                 "",
                                 {{"Item", {"id", "label"}}},
                                 {"Name", "Version"}};

// Builds one driver and runs it once for each way in which the second parse can fail: the file is
// gone, or it is there but not well formed. Both must leave the parser in the same state, so one
// expected text serves for the two.
TEST(ReparseTest, AFailedParseKeepsTheRecordsAndEmptiesTheEntries) {
  const TempDir dir;
  const RunResult build = BuildDriver(kReparsedConfig, dir, ReparsingDriverSource(kReparsedConfig));
  ASSERT_EQ(build.status, 0) << build.out;
  // The two records are those of the first parse. By the time they are printed the file no longer
  // holds them, so the lists must own their values and cannot be views of the document.
  const char kAfter[] =
      "second Parse() false\nlist Item 2\n id=[1] label=[First]\n id=[2] label=[Second]\n"
      "entry Name=[]\nentry Version=[]\n";
  for (const char* change : {"remove", "break"}) {
    // Written anew in each round, because the driver deletes or shortens the file that it is
    // given. The name is not that of the sample, so config.xml stays as the generator read it.
    dir.Write("read.xml", kReparsedConfig.sample);
    const RunResult run = RunProgram(dir.path() + "/driver", {"read.xml", change}, dir.path());
    // A status of 1 would mean that the first parse or the change to the file went wrong, and the
    // output would then say nothing about the second parse.
    EXPECT_EQ(run.status, 0) << change << "\n" << run.err;
    EXPECT_EQ(run.out, kAfter) << change;
  }
}

}  // namespace
