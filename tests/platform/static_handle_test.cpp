// A node handle held by a static object of a program is released after
// main returns, among the static destructors, and only then frees the tree
// it keeps alive. In a binary of its own, since the live handle would show
// in every later test's object count.

#include <gtest/gtest.h>

#include "platform/xml_dom.h"
#include "support/test_support.h"

namespace {

IXMLDOMNodePtr g_nodeHeldPastMain;

TEST(XmlDomLifetimeTest, NodeHeldByAStaticObjectIsReleasedAfterMain) {
  TempDir dir;
  void* created = nullptr;
  ASSERT_EQ(CreateFreeThreadedDomDocument(IXMLDOMDocument2::iid, &created), S_OK);
  IXMLDOMDocument2Ptr document =
      IXMLDOMDocument2Ptr::Adopt(static_cast<IXMLDOMDocument2*>(created));
  ASSERT_TRUE(document->load(dir.Write("a.xml", "<r><a/></r>")));
  g_nodeHeldPastMain = document->GetdocumentElement()->GetfirstChild();
  EXPECT_TRUE(g_nodeHeldPastMain);
}

}  // namespace
