// Generates parsers from samples, compiles them with a small driver against
// the runtime, and runs them. What each parser must read is derived here,
// from the documents through libxml2's XPath, not from the generator.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <memory>
#include <sstream>

#include "support/test_support.h"

namespace {

struct ExpectedList {
  std::string type;
  std::string xpath;  // of the repeated element
  std::vector<std::string> fields;
};

struct ExpectedEntry {
  std::string name;
  std::string xpath;
};

struct ParserCase {
  const char* name;
  std::string sampleFile;
  std::string parserName;
  std::string sample;
  std::string other;         // the same shape with other values and counts
  std::string missingChild;  // a list element lacks a field; empty without lists
  std::vector<ExpectedList> lists;
  std::vector<ExpectedEntry> entries;
};

void PrintTo(const ParserCase& c, std::ostream* out) { *out << c.name; }

// Prints every list and every entry in a fixed format.
std::string DriverSource(const ParserCase& c) {
  const std::string parserClass = "C" + c.parserName;
  std::ostringstream s;
  s << "#include <cstdio>\n#include \"" << c.parserName << ".h\"\n"
    << "int main(int, char* argv[]) {\n"
    << "  " << parserClass << " parser(argv[1]);\n"
    << "  if (!parser.Parse()) {\n    std::printf(\"parse failed\\n\");\n    return 0;\n  }\n";
  for (const ExpectedList& list : c.lists) {
    s << "  std::printf(\"list " << list.type << " %zu\\n\", parser.Get" << list.type
      << "().size());\n"
      << "  for (const " << list.type << "& record : parser.Get" << list.type << "()) {\n";
    for (const std::string& field : list.fields)
      s << "    std::printf(\" " << field << "=[%s]\", record." << field << ".c_str());\n";
    s << "    std::printf(\"\\n\");\n  }\n";
  }
  for (const ExpectedEntry& entry : c.entries) {
    s << "  std::printf(\"entry " << entry.name << "=[%s]\\n\", parser.GetXMLValueByType("
      << parserClass << "::" << entry.name << ").c_str());\n";
  }
  s << "  return 0;\n}\n";
  return s.str();
}

using Document = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

std::vector<xmlNodePtr> Select(xmlDocPtr doc, const std::string& xpath) {
  std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> context(xmlXPathNewContext(doc),
                                                                           xmlXPathFreeContext);
  std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
      xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), context.get()),
      xmlXPathFreeObject);
  std::vector<xmlNodePtr> nodes;
  if (result && result->nodesetval) {
    for (int i = 0; i < result->nodesetval->nodeNr; ++i)
      nodes.push_back(result->nodesetval->nodeTab[i]);
  }
  return nodes;
}

std::string TextOf(xmlNodePtr node) {
  std::unique_ptr<xmlChar, decltype(xmlFree)> text(xmlNodeGetContent(node), xmlFree);
  return text ? reinterpret_cast<const char*>(text.get()) : "";
}

xmlNodePtr FirstChildElement(xmlNodePtr parent, const std::string& name) {
  for (xmlNodePtr child = parent->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(child->name))
      return child;
  }
  return nullptr;
}

std::string ExpectedOutput(const ParserCase& c, const std::string& xml) {
  Document doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), "expected.xml", nullptr,
                             XML_PARSE_NOBLANKS | XML_PARSE_NONET),
               xmlFreeDoc);
  EXPECT_TRUE(doc) << xml;
  if (!doc) return "";
  std::ostringstream out;
  for (const ExpectedList& list : c.lists) {
    const std::vector<xmlNodePtr> records = Select(doc.get(), list.xpath);
    out << "list " << list.type << " " << records.size() << "\n";
    for (xmlNodePtr record : records) {
      for (const std::string& field : list.fields)
        out << " " << field << "=[" << TextOf(FirstChildElement(record, field)) << "]";
      out << "\n";
    }
  }
  for (const ExpectedEntry& entry : c.entries) {
    const std::vector<xmlNodePtr> nodes = Select(doc.get(), entry.xpath);
    out << "entry " << entry.name << "=[" << (nodes.empty() ? "" : TextOf(nodes[0])) << "]\n";
  }
  return out.str();
}

RunResult Shell(const std::string& command, const std::string& workDir) {
  return RunProgram("/bin/sh", {"-c", command}, workDir);
}

class CompiledParserTest : public testing::TestWithParam<ParserCase> {
 protected:
  // Generates the parser and writes the driver; returns the sources to compile.
  std::string Generate() {
    const ParserCase& c = GetParam();
    dir_.Write(c.sampleFile, c.sample);
    EXPECT_EQ(RunProgram(TESSAFORM_EXE, {c.sampleFile}, dir_.path()).status, 0);
    dir_.Write("driver.cpp", DriverSource(c));
    return c.parserName + ".cpp driver.cpp";
  }

  TempDir dir_;
};

TEST_P(CompiledParserTest, ClangAcceptsTheGeneratedCode) {
  const std::string clang = TESSAFORM_CLANGXX;
  if (clang.empty()) GTEST_SKIP() << "clang++ is not installed";
  const RunResult check =
      Shell(clang + " -fsyntax-only " + TESSAFORM_PARSER_CFLAGS + " -I. " + Generate() + " 2>&1",
            dir_.path());
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "") << "clang++ must accept the generated code without warnings";
}

TEST_P(CompiledParserTest, ReadsDocumentsOfTheSampleShape) {
  const ParserCase& c = GetParam();
  const RunResult build =
      Shell(std::string(TESSAFORM_CXX) + " " + TESSAFORM_PARSER_CFLAGS + " -I. " + Generate() +
                " " + TESSAFORM_PARSER_LIBS + " -o driver 2>&1",
            dir_.path());
  ASSERT_EQ(build.status, 0) << build.out;
  EXPECT_EQ(build.out, "") << "the generated code must compile without warnings";

  const std::string driver = dir_.path() + "/driver";
  const auto read = [&](const std::string& file) {
    const RunResult run = RunProgram(driver, {file}, dir_.path());
    EXPECT_EQ(run.status, 0) << file << "\n" << run.err;
    return run.out;
  };
  EXPECT_EQ(read(c.sampleFile), ExpectedOutput(c, c.sample));
  EXPECT_EQ(read(dir_.Write("other.xml", c.other)), ExpectedOutput(c, c.other));
  EXPECT_EQ(read("missing.xml"), "parse failed\n");
  EXPECT_EQ(read(dir_.Write("broken.xml", "<a><b></a>")), "parse failed\n");
  if (!c.missingChild.empty()) {
    EXPECT_EQ(read(dir_.Write("lacking.xml", c.missingChild)), "parse failed\n");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Parsers, CompiledParserTest,
    testing::Values(
        ParserCase{
            "Config",
            "config.xml",
            "ConfigParser",
            "<config><name>demo</name><version>1.0</version><items>"
            "<item><id>1</id><label>First</label></item>"
            "<item><id>2</id><label>Second</label></item></items></config>",
            "<config>\n  <version>2.5</version>\n  <name>other &amp; more</name>\n  <items>\n"
            "    <item><label>L1</label><id>10</id></item>\n"
            "    <item><id>20</id><label>L2</label></item>\n"
            "    <item><id>30</id><label>  spaced  </label></item>\n  </items>\n</config>",
            "<config><items><item><id>1</id></item></items></config>",
            {{"Item", "/config/items/item", {"id", "label"}}},
            {{"Name", "/config/name"}, {"Version", "/config/version"}}},
        ParserCase{"Lists",
                   "shop.xml",
                   "ShopParser",
                   "<shop><owner>Ann</owner><items>"
                   "<item><id>1</id><price>9.50</price></item>"
                   "<item><id>2</id><price>3.25</price></item></items>"
                   "<orders><order><number>77</number><customer>Bo</customer></order></orders>"
                   "</shop>",
                   "<shop><owner>Cy</owner><items><item><id>5</id><price>1</price></item></items>"
                   "<orders><order><number>1</number><customer>A</customer></order>"
                   "<order><number>2</number><customer>B</customer></order>"
                   "<order><number>3</number><customer>C</customer></order></orders></shop>",
                   "<shop><orders><order><number>1</number></order></orders></shop>",
                   {{"Item", "/shop/items/item", {"id", "price"}},
                    {"Order", "/shop/orders/order", {"customer", "number"}}},
                   {{"Owner", "/shop/owner"}}},
        ParserCase{"ClashingNames",
                   "config.xml",
                   "ConfigParser",
                   "<config><server><name>s</name><port>1</port></server>"
                   "<client><name>c</name><host>h</host></client><name>top</name></config>",
                   "<config><name>TOP</name><client><host>H</host><name>C</name></client>"
                   "<server><port>2</port><name>S</name></server></config>",
                   "",
                   {},
                   {{"ServerName", "/config/server/name"},
                    {"Port", "/config/server/port"},
                    {"Host", "/config/client/host"},
                    {"ClientName", "/config/client/name"},
                    {"Name", "/config/name"}}},
        ParserCase{"NestedLists",
                   "library.xml",
                   "LibraryParser",
                   "<library><owner>Dee</owner><shelves>"
                   "<shelf><label>A</label><books><book><title>a1</title></book>"
                   "<book><title>a2</title></book></books></shelf>"
                   "<shelf><label>B</label><books><book><title>b1</title></book></books></shelf>"
                   "</shelves></library>",
                   "<library><owner>Eve</owner><shelves>"
                   "<shelf><label>X</label><books><book><title>x1</title></book></books></shelf>"
                   "<shelf><label>Y</label><books/></shelf>"
                   "<shelf><label>Z</label><books><book><title>z1</title></book>"
                   "<book><title>z2</title></book><book><title>z3</title></book></books></shelf>"
                   "</shelves></library>",
                   "<library><shelves><shelf><books/></shelf></shelves></library>",
                   {{"Shelf", "/library/shelves/shelf", {"label"}},
                    {"Book", "/library/shelves/shelf/books/book", {"title"}}},
                   {{"Owner", "/library/owner"}}},
        ParserCase{"Capitals",
                   "Deploy.xml",
                   "DeployParser",
                   "<Config><Server><HostName>alpha</HostName><Port>80</Port></Server>"
                   "<Client><HostName>beta</HostName></Client><Items>"
                   "<Item><Key>k1</Key><Value>v1</Value></Item>"
                   "<Item><Key>k2</Key><Value>v2</Value></Item></Items></Config>",
                   "<Config><Server><HostName>gamma</HostName><Port>8080</Port></Server>"
                   "<Client><HostName>delta</HostName></Client><Items>"
                   "<Item><Key>k9</Key><Value>v9</Value></Item></Items></Config>",
                   "<Config><Items><Item><Key>k</Key></Item></Items></Config>",
                   {{"Item", "/Config/Items/Item", {"Key", "Value"}}},
                   {{"ServerHostname", "/Config/Server/HostName"},
                    {"Port", "/Config/Server/Port"},
                    {"ClientHostname", "/Config/Client/HostName"}}},
        ParserCase{"MixedContent",
                   "doc.xml",
                   "DocParser",
                   "<doc><title>T</title><para>one <b>bold</b> two</para>"
                   "<tags><tag>x</tag><tag>y</tag></tags></doc>",
                   "<doc><title>U</title><para>uno <b>fett</b> due</para>"
                   "<tags><tag>p</tag></tags></doc>",
                   "<doc><tags/></doc>",
                   // Two tags make tags a list group: one record per tags element.
                   {{"Tags", "/doc/tags", {"tag"}}},
                   {{"Para", "/doc/para"}, {"Title", "/doc/title"}, {"B", "/doc/para/b"}}}),
    [](const testing::TestParamInfo<ParserCase>& info) { return info.param.name; });

}  // namespace
