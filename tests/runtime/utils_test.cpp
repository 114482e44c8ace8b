#include "Utils.h"

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace {

TEST(UtilsTest, GetStringByIntStopsAtTheClosingRow) {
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
  EXPECT_EQ(document->selectNodes("/r/node()")->length, 1) << "blank text is dropped";
  EXPECT_FALSE(LoadXmlFile(dir.Write("b.xml", "<r>").c_str(), document));
  EXPECT_FALSE(document);
  EXPECT_FALSE(LoadXmlFile((dir.path() + "/none.xml").c_str(), document));
  EXPECT_FALSE(LoadXmlFile(nullptr, document));
}

}  // namespace
