/*
 * Checks the lookup of strings by number and the loading of an XML file into a document, and that
 * a load leaves alone the entity loader and error handler that plain libxml2 uses. For the latter,
 * a test reads one file both through LoadXmlFile and through plain libxml2, so that a setting
 * displaced by the first shows up in the second. The files live in a temporary directory that goes
 * when the test ends.
 */
#include "Utils.h"

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include "support/test_support.h"

namespace {

#if LIBXML_VERSION >= 21200
using ReportedError = const xmlError*;
#else
using ReportedError = xmlErrorPtr;
#endif

TEST(UtilsTest, GetStringByIntStopsAtTheClosingRow) {
  // The row keyed -1 closes the table, so 2 yields an empty string although a row for it follows.
  static const MapInt2String table[] = {
      {0, _T("/r/a")}, {1, _T("/r/b")}, {-1, _T("")}, {2, "past"}};
  EXPECT_EQ(GetStringByInt(table, 0), "/r/a");
  EXPECT_EQ(GetStringByInt(table, 1), "/r/b");
  EXPECT_EQ(GetStringByInt(table, 2), "");
  EXPECT_EQ(GetStringByInt(table, -1), "");
}

TEST(UtilsTest, LoadXmlFileNeedsNoRuntimeStartAndEmptiesOnFailure) {
  TempDir dir;
  IXMLDOMDocument2Ptr document;
  ASSERT_TRUE(LoadXmlFile(dir.Write("a.xml", "<r>\n  <a>1</a>\n</r>").c_str(), document));
  // Were blank text kept, the line breaks around the element would make this three nodes.
  EXPECT_EQ(document->selectNodes("/r/node()")->length, 1) << "blank text is dropped";
  EXPECT_FALSE(LoadXmlFile(dir.Write("b.xml", "<r>").c_str(), document));
  EXPECT_FALSE(document);
  EXPECT_FALSE(LoadXmlFile((dir.path() + "/none.xml").c_str(), document));
  EXPECT_FALSE(LoadXmlFile(nullptr, document));
}

// The text of the document element as plain libxml2 reads the file, with
// entities expanded and external ones loaded.
std::string PlainRead(const std::string& path) {
  xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NOENT | XML_PARSE_NONET);
  if (!document) return "(not loaded)";
  // The text is a copy apart from the document, so both have to be freed.
  xmlChar* text = xmlNodeGetContent(xmlDocGetRootElement(document));
  std::string content = text ? reinterpret_cast<const char*>(text) : "";
  xmlFree(text);
  xmlFreeDoc(document);
  return content;
}

TEST(UtilsTest, LoadXmlFileLeavesTheEntityLoaderOfPlainLibxml2AsItWas) {
  TempDir dir;
  dir.Write("part.txt", "from the file");
  const std::string path =
      dir.Write("plain.xml", "<!DOCTYPE r [<!ENTITY part SYSTEM 'part.txt'>]><r>&part;</r>");
  EXPECT_EQ(PlainRead(path), "from the file");
  IXMLDOMDocument2Ptr document;
  ASSERT_TRUE(LoadXmlFile(path.c_str(), document));
  EXPECT_EQ(std::string(document->GetdocumentElement()->Gettext()), "")
      << "the runtime reads no external entity";
  EXPECT_EQ(PlainRead(path), "from the file");
}

void CountError(void* count, ReportedError) { ++*static_cast<int*>(count); }

TEST(UtilsTest, LoadXmlFileLeavesTheErrorHandlerOfPlainLibxml2AsItWas) {
  TempDir dir;
  const std::string broken = dir.Write("broken.xml", "<r><a></r>");
  int reported = 0;
  xmlSetStructuredErrorFunc(&reported, CountError);
  IXMLDOMDocument2Ptr document;
  EXPECT_FALSE(LoadXmlFile(broken.c_str(), document));
  EXPECT_EQ(reported, 0) << "the runtime's load reports to itself";
  EXPECT_EQ(PlainRead(broken), "(not loaded)");
  EXPECT_GT(reported, 0) << "the handler is still in place";
  // The handler holds the address of a local variable, so it has to be unset before the test
  // returns.
  xmlSetStructuredErrorFunc(nullptr, nullptr);
}

}  // namespace
