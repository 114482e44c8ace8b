/*
 * Loads small XML documents and checks which leaves a walk records, with their paths, values and
 * groups. The walk leaves its results in the global vectors g_vecLeaves, g_vecGroups and
 * g_vecPathStack, which the test reads afterwards. Each case first walks an unrelated document
 * with the same TreeWalk, so anything kept from an earlier walk would show up in the comparison.
 * By the time the results are read, the document has been released and COM has been shut down.
 */
#include "intake/tree_walk.h"

#include <gtest/gtest.h>

#include "intake/document_loader.h"
#include "support/test_support.h"

namespace {

// A leaf with its path written out, so that the table can state it directly. `groupIndex` counts
// groups from 0 in the order in which the walk opens them.
struct Leaf {
  std::string path;
  std::string value;
  std::int32_t groupIndex;
};

// Needed to compare whole vectors of leaves in one expectation.
bool operator==(const Leaf& a, const Leaf& b) {
  return a.path == b.path && a.value == b.value && a.groupIndex == b.groupIndex;
}

// Lets a failed comparison show the leaves in readable form.
std::ostream& operator<<(std::ostream& out, const Leaf& leaf) {
  return out << "{" << leaf.path << ", \"" << leaf.value << "\", " << leaf.groupIndex << "}";
}

// Loads `xml` the way the generator does and walks it.
void WalkSample(TreeWalk& walk, const std::string& xml) {
  TempDir dir;
  const std::string file = dir.Write("sample.xml", xml);
  // COM must be running before the loader creates the document.
  CoInitialize(nullptr);
  {
    // The inner block ends the life of the smart pointer before CoUninitialize. Declared one level
    // further out, it would release its object after COM was shut down.
    IXMLDOMDocument2Ptr document;
    OpenXmlDocument(file.c_str(), document);
    walk.Walk(document);
  }
  CoUninitialize();
}

struct WalkCase {
  const char* name;
  std::string xml;
  std::vector<Leaf> leaves;
  // Needs a value only where the document element is not called R, as in the case with a prefix.
  std::string documentElement = "R";
};

// Names the case in a failure message.
void PrintTo(const WalkCase& c, std::ostream* out) { *out << c.name; }

class TreeWalkTest : public testing::TestWithParam<WalkCase> {};

TEST_P(TreeWalkTest, RecordsEveryLeafInDocumentOrder) {
  const WalkCase& c = GetParam();
  TreeWalk walk;
  // Leaves a leaf, a group and a path entry of another document behind, which the second walk must
  // replace.
  WalkSample(walk, "<other><x>left over</x></other>");
  WalkSample(walk, c.xml);  // the leaves keep the text after the document is released
  // Built after the walk, when the groups that the paths are put together from are complete.
  const LeafPaths paths(g_vecGroups);
  std::vector<Leaf> leaves;
  for (const LeafRecord& leaf : g_vecLeaves)
    leaves.push_back({paths.PathOf(leaf), std::string(leaf.value), leaf.groupIndex});
  EXPECT_EQ(leaves, c.leaves);
  // Only the document element may remain on the stack, which shows that each deeper name was taken
  // off again.
  EXPECT_EQ(g_vecPathStack, std::vector<std::string>{c.documentElement});
  // A node that was not released during the walk would still be counted here.
  EXPECT_EQ(LiveComObjects(), 0);
}

// The group belongs to the parent path. In MixedContent, "one" at /R/p lies in the group of /R,
// index 0, b opens the group of /R/p, index 1, and "three" is back in 0. Text made only of white
// space is dropped, but a blank CDATA section stays, and text with other characters keeps its
// blanks. The parser turns CR LF into a line feed. In ReferencesExpanded, &#38; becomes an
// ampersand when the entity is declared, and the resulting &amp; is resolved when it is used,
// giving "ent & val".
INSTANTIATE_TEST_SUITE_P(
    Documents, TreeWalkTest,
    testing::Values(
        WalkCase{"EmptyDocumentElement", "<R/>", {}},
        WalkCase{"DocumentElementWithAttributesOnly", "<R a='1' b='2'/>", {}},
        WalkCase{"TextDirectlyUnderDocumentElement", "<R>hello</R>", {{"/R", "hello", 0}}},
        WalkCase{"EmptyElement", "<R><a/></R>", {{"/R/a", "", 0}}},
        WalkCase{"ElementWithAttributesOnly", "<R><a x='1' y='2'/></R>", {{"/R/a", "", 0}}},
        WalkCase{
            "RepeatedElement", "<R><a>1</a><a>2</a></R>", {{"/R/a", "1", 0}, {"/R/a", "2", 0}}},
        WalkCase{"Comment", "<R><a><!--c--></a></R>", {{"/R/a/#comment", "c", 0}}},
        WalkCase{
            "CdataSection", "<R><a><![CDATA[x<y]]></a></R>", {{"/R/a/#cdata-section", "x<y", 0}}},
        WalkCase{"BlankCdataSectionStays",
                 "<R><a><![CDATA[ ]]></a></R>",
                 {{"/R/a/#cdata-section", " ", 0}}},
        WalkCase{"ProcessingInstruction",
                 "<R><a><?target some data?></a></R>",
                 {{"/R/a/target", "some data", 0}}},
        WalkCase{"MixedContent",
                 "<R><p>one<b>two</b>three</p></R>",
                 {{"/R/p", "one", 0}, {"/R/p/b", "two", 1}, {"/R/p", "three", 0}}},
        WalkCase{"TextBesideElement", "<R>t<a>1</a></R>", {{"/R", "t", 0}, {"/R/a", "1", 1}}},
        WalkCase{"NodesOutsideDocumentElement",
                 "<!--x--><?pi y?><R><a>1</a></R><!--z--><?q?>",
                 {{"/R/a", "1", 0}}},
        WalkCase{"Indentation",
                 "<R>\n  <a>\n\t<b>1</b>\n  </a>\n  <c/>\n</R>\n",
                 {{"/R/a/b", "1", 0}, {"/R/c", "", 1}}},
        WalkCase{"IndentationWithCrLf",
                 "<R>\r\n  <a>\r\n\t<b>1</b>\r\n  </a>\r\n  <c/>\r\n</R>\r\n",
                 {{"/R/a/b", "1", 0}, {"/R/c", "", 1}}},
        WalkCase{"BlankTextBetweenMixedContentDropped",
                 "<R><p>x <b>y</b> \n <i>z</i></p></R>",
                 {{"/R/p", "x ", 0}, {"/R/p/b", "y", 1}, {"/R/p/i", "z", 1}}},
        WalkCase{"BlankTextBetweenMixedContentDroppedWithCrLf",
                 "<R><p>x <b>y</b> \r\n <i>z</i></p></R>",
                 {{"/R/p", "x ", 0}, {"/R/p/b", "y", 1}, {"/R/p/i", "z", 1}}},
        WalkCase{
            "TextKeepsItsWhiteSpace", "<R><a>  padded\n  </a></R>", {{"/R/a", "  padded\n  ", 0}}},
        WalkCase{"TextKeepsItsWhiteSpaceWithCrLf",
                 "<R><a>  padded\r\n  </a></R>",
                 {{"/R/a", "  padded\n  ", 0}}},
        WalkCase{"TextKeepsWhiteSpaceBeforeItsFirstLineEnd",
                 "<R><a> \nx</a><b> \r\nx</b><c>\t\r\n x \r\n</c></R>",
                 {{"/R/a", " \nx", 0}, {"/R/b", " \nx", 0}, {"/R/c", "\t\n x \n", 0}}},
        WalkCase{"ReferencesExpanded",
                 "<!DOCTYPE R [<!ENTITY e 'ent &#38;amp; val'>]><R><a>&e;</a><b>&lt;&#233;</b></R>",
                 {{"/R/a", "ent & val", 0}, {"/R/b", "<\xC3\xA9", 0}}},
        WalkCase{"PrefixesKept",
                 "<ns:R xmlns:ns='urn:x'><ns:a>1</ns:a><b xmlns='urn:y'>2</b></ns:R>",
                 {{"/ns:R/ns:a", "1", 0}, {"/ns:R/b", "2", 0}},
                 "ns:R"},
        WalkCase{
            "Latin1DocumentBecomesUtf8",
            std::string("<?xml version='1.0' encoding='ISO-8859-1'?><R><\xE9>\xC9t\xE9</\xE9></R>"),
            {{"/R/\xC3\xA9", "\xC3\x89t\xC3\xA9", 0}}}),
    [](const testing::TestParamInfo<WalkCase>& info) { return info.param.name; });

}  // namespace
