// The DOM's compact tree against libxml2's own: over a table of small
// documents, every node's type, name and text, what paths of names and
// XPath select, and validity must be what libxml2 makes of the same text
// with the same options, once its text nodes of white space only are
// dropped.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/xml_dom.h"

namespace {

// libxml2 leaves a string null where there is nothing to hold, and a std::string built from null
// is undefined behaviour, so null is read as empty text here.
const char* AsText(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : ""; }

// As libxml2 2.9 reads it: a document's text is that of its elements and
// texts, and an entity's declaration holds none. Later versions add the
// content of each entity declared.
std::string Content(const xmlNode* node) {
  if (node->type == XML_ENTITY_DECL) return "";
  if (node->type == XML_DOCUMENT_NODE) {
    std::string text;
    for (const xmlNode* child = node->children; child; child = child->next) {
      if (child->type == XML_ELEMENT_NODE || child->type == XML_TEXT_NODE ||
          child->type == XML_CDATA_SECTION_NODE)
        text += Content(child);
    }
    return text;
  }
  // xmlNodeGetContent returns a copy that the caller must free. xmlFree is itself a function
  // pointer variable, so its own type serves as the deleter type, while real functions such as
  // xmlFreeDoc need the & in decltype.
  std::unique_ptr<xmlChar, decltype(xmlFree)> text(xmlNodeGetContent(node), xmlFree);
  return AsText(text.get());
}

// A node as the DOM names it: libxml2 keeps a prefix apart.
std::string Name(const xmlNode* node) {
  // For <p:b/> libxml2 stores the name "b" and the prefix "p", which join to "p:b". An element in
  // a default namespace has a namespace whose prefix is null, so its name stays bare.
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE:
      return node->ns && node->ns->prefix
                 ? std::string(AsText(node->ns->prefix)) + ':' + AsText(node->name)
                 : AsText(node->name);
    case XML_TEXT_NODE:
      return "#text";
    case XML_CDATA_SECTION_NODE:
      return "#cdata-section";
    case XML_COMMENT_NODE:
      return "#comment";
    case XML_DOCUMENT_NODE:
      return "#document";
    // Instructions give their target here, and a DTD the name it declares.
    default:
      return AsText(node->name);
  }
}

#if LIBXML_VERSION >= 21200
using ReportedError = const xmlError*;
#else
using ReportedError = xmlErrorPtr;
#endif

// The DOM's numbers: libxml2's up to NODE_NOTATION, its DTD as the document
// type, and none for its declarations.
int Type(const xmlNode* node) {
  // The DTD is tested first because its number in libxml2 lies above XML_NOTATION_NODE, and the
  // next line would turn it into NODE_INVALID, as it does with declarations of elements,
  // attributes and entities.
  if (node->type == XML_DTD_NODE) return NODE_DOCUMENT_TYPE;
  return node->type <= XML_NOTATION_NODE ? static_cast<int>(node->type) : NODE_INVALID;
}

// libxml2's tree builder hangs an entity's parsed content below its
// declaration; that content is no node of the document.
const xmlNode* Children(const xmlNode* node) {
  return node->type == XML_ENTITY_DECL ? nullptr : node->children;
}

// One node per entry, such as "1 a [v]". The brackets make blank text visible in a failure
// message. Both sides of each comparison go through this overload, so the format may change
// without breaking a test.
std::string Line(int type, const std::string& name, const std::string& text) {
  return std::to_string(type) + " " + name + " [" + text + "]\n";
}

std::string Line(const xmlNode* node) { return Line(Type(node), Name(node), Content(node)); }

// libxml2's tree, read with the DOM's options, without its blank text
// unless `keepBlankText`.
class Reference {
 public:
  // With XML_PARSE_NOENT an entity's content takes the place of the reference to it, so no
  // reference nodes are left to compare. Text that cannot be parsed leaves doc_ null; the test
  // must check doc() before it calls the other methods, which read the tree without a check.
  Reference(const std::string& xml, bool keepBlankText)
      : doc_(xmlReadMemory(
                 xml.data(), static_cast<int>(xml.size()), nullptr, nullptr,
                 XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING),
             xmlFreeDoc) {
    // Blank text goes once the whole tree stands, when a text node can be judged by its full
    // content. XML_PARSE_NOBLANKS would not give this rule, as libxml2 then guesses from the
    // surroundings which blanks to keep.
    if (doc_ && !keepBlankText) DropBlankText(reinterpret_cast<xmlNodePtr>(doc_.get()));
  }

  // The tree still belongs to this object and must not be freed or used after it.
  xmlDocPtr doc() const { return doc_.get(); }

  std::string Dump() const {
    std::string out;
    // A document begins with the same fields as a node, type and children among them, which makes
    // the cast work for a walk that starts at the document itself.
    DumpBelow(reinterpret_cast<xmlNodePtr>(doc_.get()), "", out);
    return out;
  }

  // What `query` selects from the document, or from its document element
  // when `relative`: each node's line, or "fails".
  std::string Select(const std::string& query, bool relative) const {
    xmlNodePtr root = xmlDocGetRootElement(doc_.get());
    std::unique_ptr<xmlXPathContext, decltype(&xmlXPathFreeContext)> xpath(
        xmlXPathNewContext(doc_.get()), xmlXPathFreeContext);
    // The context node matters to relative queries alone: ".." finds the document from the
    // document element and nothing from the document, while "/r/a" gives the same from both.
    xpath->node = relative ? root : reinterpret_cast<xmlNodePtr>(doc_.get());
    // The list is a null-terminated array, or null without any namespace. Just the array is freed
    // here, since the namespaces in it belong to the tree.
    std::unique_ptr<xmlNsPtr, decltype(xmlFree)> inScope(xmlGetNsList(doc_.get(), root), xmlFree);
    for (xmlNsPtr* ns = inScope.get(); ns && *ns; ++ns) {
      // A query can use the prefixes declared on the document element. A default namespace has no
      // prefix to register, and a bare name in XPath 1.0 matches elements in no namespace.
      if ((*ns)->prefix) xmlXPathRegisterNs(xpath.get(), (*ns)->prefix, (*ns)->href);
    }
    // The handler does nothing, so that queries meant to fail, such as "/[", print no message. Its
    // parameter has the type ReportedError because libxml2 made it const in 2.12, and the
    // assignment compiles just with the matching type.
    xpath->error = [](void*, ReportedError) {};
    std::unique_ptr<xmlXPathObject, decltype(&xmlXPathFreeObject)> result(
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(query.c_str()), xpath.get()),
        xmlXPathFreeObject);
    if (!result || result->type != XPATH_NODESET) return "fails";
    std::string out;
    // An empty result may come with a null nodesetval, which yields an empty string and so stays
    // distinct from "fails".
    for (int i = 0; result->nodesetval && i < result->nodesetval->nodeNr; ++i) {
      const xmlNode* node = result->nodesetval->nodeTab[i];
      // What namespace::* selects are xmlNs structures put in the node table. Their type field
      // lies where a node has its own, but the fields after it differ, so Line must not read them.
      if (node->type != XML_NAMESPACE_DECL) out += Line(node);
    }
    return out;
  }

  // An external subset is never read, so a document that needs one is
  // never valid.
  bool Valid() const {
    // A document without a DTD has nothing to be checked against and is expected to load under
    // validation too.
    if (!doc_->intSubset) return true;
    if (doc_->intSubset->SystemID || doc_->intSubset->ExternalID) return false;
    std::unique_ptr<xmlValidCtxt, decltype(&xmlFreeValidCtxt)> validator(xmlNewValidCtxt(),
                                                                         xmlFreeValidCtxt);
    validator->error = Silent;
    validator->warning = Silent;
    // This covers the whole document, links between attributes included: ref='y' with no id of
    // that value makes it invalid. The tree checked is the one left after the constructor, with
    // its blank text already dropped unless that was to be kept.
    return xmlValidateDocument(validator.get(), doc_.get()) == 1;
  }

 private:
  static void Silent(void*, const char*, ...) {}

  static void DropBlankText(xmlNodePtr node) {
    // The next sibling is read before the child may be freed. Unlinking must come before
    // xmlFreeNode, which does not repair the pointers of the neighbours.
    for (xmlNodePtr child = node->children, next; child; child = next) {
      next = child->next;
      // The type test keeps a CDATA section of blanks, and text such as " x " stays whole with its
      // padding. Blanks written as character references, as in <h>&#32;&#x9;</h>, are ordinary
      // text by now and are dropped.
      if (child->type == XML_TEXT_NODE && IsBlank(AsText(child->content))) {
        xmlUnlinkNode(child);
        xmlFreeNode(child);
      } else if (child->type == XML_ELEMENT_NODE) {
        DropBlankText(child);
      }
    }
  }

  // These are the four white space characters of XML; others, such as a no-break space, count as
  // text. Empty text is blank as well, since nothing is found in it.
  static bool IsBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
  }

  // Parents come before their children, two spaces further in for each level. The DumpBelow for
  // DOM nodes must keep the same order and indentation, as the two results are compared as
  // strings.
  static void DumpBelow(const xmlNode* node, const std::string& indent, std::string& out) {
    out += indent + Line(node);
    for (const xmlNode* child = Children(node); child; child = child->next)
      DumpBelow(child, indent + "  ", out);
  }

  std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> doc_;
};

// A path of names as XPath: a step matches the name as written.
std::string AsXPath(const std::string& path) {
  const bool absolute = path[0] == '/';
  std::string xpath = absolute ? "/" : "";
  std::size_t at = absolute ? 1 : 0;
  // The last step has no slash after it, so the search result is cut down to the path's size and
  // at ends one past it. For "/r" at goes from 1 to 3, beyond the size of 2, and the loop stops.
  for (bool first = true; at <= path.size(); first = false) {
    const std::size_t slash = std::min(path.find('/', at), path.size());
    const std::string step = path.substr(at, slash - at);
    if (!first) xpath += '/';
    // name() includes the prefix, so "p:b" needs no registered namespace, and "a" also finds an
    // element in a default namespace, which a bare name in XPath would miss.
    xpath += step == "text()" || step == "comment()" ? step : "*[name()='" + step + "']";
    at = slash + 1;
  }
  return xpath;
}

std::string Line(const IXMLDOMNodePtr& node) {
  return Line(node->GetnodeType(), std::string(node->GetnodeName()), std::string(node->Gettext()));
}

void DumpBelow(const IXMLDOMNodePtr& node, const std::string& indent, std::string& out) {
  out += indent + Line(node);
  for (IXMLDOMNodePtr child = node->GetfirstChild(); child; child = child->GetnextSibling())
    DumpBelow(child, indent + "  ", out);
}

// Handles give a text only where the node holds it itself.
void DumpBelow(DomNodeHandle node, const std::string& indent, std::string& out) {
  // A node without children gets an extra "-" entry. It checks hasChildNodes on its own, because a
  // wrong answer there would not show in the walk by GetfirstChild and GetnextSibling.
  out += indent + Line(node.GetnodeType(), node.GetnodeName(), node.PeekText()) +
         (node.hasChildNodes() ? "" : "-\n");
  for (DomNodeHandle child = node.GetfirstChild(); child; child = child.GetnextSibling())
    DumpBelow(child, indent + "  ", out);
}

// The expected text for handles. The content field is read for these four types alone: elements
// keep none of their own, and the structures of a document, a DTD or a declaration differ from a
// node's at that place.
std::string ReferenceHandleDump(const xmlNode* node, const std::string& indent) {
  const bool ownText = node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE ||
                       node->type == XML_COMMENT_NODE || node->type == XML_PI_NODE;
  std::string out = indent + Line(Type(node), Name(node), ownText ? AsText(node->content) : "") +
                    (Children(node) ? "" : "-\n");
  for (const xmlNode* child = Children(node); child; child = child->next)
    out += ReferenceHandleDump(child, indent + "  ");
  return out;
}

// The DOM's counterpart of Reference::Select, with the same lines and the same word for a query
// that throws, so that an agreed failure compares equal.
std::string Select(const IXMLDOMDocument2Ptr& document, const std::string& query, bool relative) {
  try {
    const IXMLDOMNodeListPtr list = relative ? document->GetdocumentElement()->selectNodes(query)
                                             : document->selectNodes(query);
    std::string out;
    for (long i = 0; i < list->length; ++i) out += Line(list->item[i]);
    const IXMLDOMNodePtr first = relative ? document->GetdocumentElement()->selectSingleNode(query)
                                          : document->selectSingleNode(query);
    // selectSingleNode must find a node exactly when the list has one, and it must read like the
    // list's first. The added line makes the comparison with libxml2's result fail. Nodes are
    // compared by their lines, so two that read alike are not told apart.
    if ((first != nullptr) != (list->length > 0) || (first && Line(first) != Line(list->item[0])))
      out += "selectSingleNode disagrees\n";
    return out;
  } catch (const _com_error&) {
    return "fails";
  }
}

IXMLDOMDocument2Ptr Load(const std::string& xml, bool preserveWhiteSpace, bool validate) {
  void* created = nullptr;
  EXPECT_EQ(CreateFreeThreadedDomDocument(IXMLDOMDocument2::iid, &created), S_OK);
  IXMLDOMDocument2Ptr document =
      IXMLDOMDocument2Ptr::Adopt(static_cast<IXMLDOMDocument2*>(created));
  // Both settings govern how the text is parsed, so they have to be in place before loadXML.
  document->PutvalidateOnParse(validate);
  document->PutpreserveWhiteSpace(preserveWhiteSpace);
  // A null pointer stands for a refused document, be it malformed or, with validation on, invalid.
  return document->loadXML(xml) ? document : nullptr;
}

struct Case {
  // Becomes the end of the test's name, so it must be unique in the table and hold just letters,
  // digits and underscores.
  const char* name;
  std::string xml;
  std::vector<std::string> namePaths;    // from the document when absolute, else its element
  std::vector<std::string> xpaths = {};  // from the document and from its element
};

// googletest calls this to describe a parameter; without it, the bytes of the object would be
// printed.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

// Asked of every document besides its own queries.
const std::vector<std::string> kEveryXPath = {
    "//node()", "//text()", "//@*", "//comment()",           "//processing-instruction()",
    "/",        "..",       "*[2]", "//*[local-name()='a']", "count(//*)",
    "/["};

// Compares the DOM's reading of `c.xml` with libxml2's, white space dropped
// and kept.
void ExpectReadsAsLibxml2(const Case& c) {
  for (const bool keep : {false, true}) {
    SCOPED_TRACE(keep ? "white space preserved" : "white space dropped");
    const Reference reference(c.xml, keep);
    // A failed ASSERT leaves this function but not the test that called it, so a caller with more
    // work must look for the failure itself.
    ASSERT_TRUE(reference.doc());
    // Validation is off here, so that documents which break their own DTD are still read and
    // compared.
    const IXMLDOMDocument2Ptr document = Load(c.xml, keep, false);
    ASSERT_TRUE(document);
    std::string dump;
    DumpBelow(IXMLDOMNodePtr(document), "", dump);
    EXPECT_EQ(dump, reference.Dump());
    std::string handles;
    DumpBelow(document->Gethandle(), "", handles);
    EXPECT_EQ(handles, ReferenceHandleDump(reinterpret_cast<xmlNodePtr>(reference.doc()), ""));

    for (const std::string& path : c.namePaths) {
      // The first character decides the start: "/r/a" is asked of the document, "a/b" of its
      // document element.
      const bool relative = path[0] != '/';
      EXPECT_EQ(Select(document, path, relative), reference.Select(AsXPath(path), relative))
          << path;
    }
    std::vector<std::string> xpaths = kEveryXPath;
    xpaths.insert(xpaths.end(), c.xpaths.begin(), c.xpaths.end());
    for (const std::string& xpath : xpaths) {
      for (const bool relative : {false, true}) {
        EXPECT_EQ(Select(document, xpath, relative), reference.Select(xpath, relative))
            << xpath << (relative ? " from the document element" : "");
      }
    }
    // A second load with validation on; just its success is compared with libxml2's verdict.
    EXPECT_EQ(Load(c.xml, keep, true) != nullptr, reference.Valid()) << "validated";
  }
}

class CompactTreeTest : public testing::TestWithParam<Case> {};

TEST_P(CompactTreeTest, ReadsAsLibxml2sOwnTree) { ExpectReadsAsLibxml2(GetParam()); }

// Documents put together at random from the pieces that the white space
// rules and the tree's texts depend on: blank and other text, line ends,
// entities of text, of blanks and of markup, character references, CDATA,
// comments and instructions, at any depth. Never two CDATA sections in a
// row: libxml2 before 2.14 makes them one node, where each is a node of its
// own in the DOM (the sample loading tests hold that case).
class RandomDocument {
 public:
  // The standard fixes the numbers std::mt19937 gives for a seed, so a failing seed yields the
  // same document everywhere. Plain remainders keep it so, as the results of
  // std::uniform_int_distribution differ between libraries.
  explicit RandomDocument(unsigned seed) : random_(seed) {}

  std::string Make() {
    // The three entities and the prefix p are declared here because the pieces refer to them.
    // Starting at depth 3 allows up to three levels of the elements a, b and p:c below r.
    return "<!DOCTYPE r [<!ENTITY t 'x'><!ENTITY b '  '><!ENTITY m '<i>y</i>\n '>]>"
           "<r xmlns:p='urn:p'>" +
           Content(3) + "</r>";
  }

 private:
  std::string Content(int depth) {
    static const char* const kPieces[] = {
        "t",       " ",     "\n  ",  "\r\n",         " u ",           "&t;",           "&b;",
        "&m;",     "&#32;", "&#10;", "<![CDATA[]]>", "<![CDATA[ ]]>", "<![CDATA[z]]>", "<!--c-->",
        "<?q d?>", "<e/>"};
    std::string content;
    bool afterCdata = false;
    const int count = static_cast<int>(random_() % 6);
    for (int i = 0; i < count; ++i) {
      // The 16 pieces take the numbers 0 to 15. Above depth 0 three more are possible: 16 gives b,
      // 17 gives p:c and 18 gives a. At depth 0 no such element can be picked, which ends the
      // recursion.
      const unsigned pick = random_() % (std::size(kPieces) + (depth > 0 ? 3 : 0));
      // "<![" marks a section, while a comment has '-' in third place. For a piece of one
      // character the second is the terminating null, so the test stops before it reads past the
      // end.
      const bool cdata =
          pick < std::size(kPieces) && kPieces[pick][1] == '!' && kPieces[pick][2] == '[';
      // Skipping leaves afterCdata set, so a third section in a row is left out too. The skipped
      // piece still uses up one of the count.
      if (cdata && afterCdata) continue;
      afterCdata = cdata;
      if (pick < std::size(kPieces)) {
        content += kPieces[pick];
      } else {
        const char* name = pick % 3 == 0 ? "a" : pick % 3 == 1 ? "b" : "p:c";
        content += std::string("<") + name + ">" + Content(depth - 1) + "</" + name + ">";
      }
    }
    return content;
  }

  std::mt19937 random_;
};

TEST(CompactTreeRandomTest, RandomDocumentsReadAsLibxml2sOwnTree) {
  for (unsigned seed = 0; seed < 1000; ++seed) {
    const std::string xml = RandomDocument(seed).Make();
    SCOPED_TRACE(xml);
    ExpectReadsAsLibxml2({"random", xml, {"/r/text()", "a", "a/b", "p:c/text()", "b/comment()"}});
    // The trace holds the whole document, so the first one that differs is enough to work from.
    if (testing::Test::HasFailure()) break;
  }
}

// The length is rounded up to a multiple of 16; the sizes asked for below, such as 40000, are
// multiples already. The changing digits make a lost or repeated character visible, which a run of
// one letter would show by length alone.
std::string Long(std::size_t size) {
  std::string text;
  while (text.size() < size) text += "0123456789abcdef";
  return text;
}

// Queries that are not plain paths of names, such as "a//c", belong in the second list, as AsXPath
// would quote them as names. In Namespaces the two lists differ on purpose: the path "p:a" finds
// the last element by its written name, while the XPath "//p:a" finds nothing, since p means
// 'urn:p' at the document element and that element is in 'urn:other'. In LongTexts eight
// references of 40000 characters give b a text of 320000.
INSTANTIATE_TEST_SUITE_P(
    Documents, CompactTreeTest,
    testing::Values(
        Case{"BlankAndPaddedText",
             "<r><a>1</a><b> x </b><c>  </c><d>\n\t</d><e/></r>",
             {"/r/a", "/r/b/text()", "/r/c", "c/text()", "d", "e", "/r"}},
        Case{"IndentationWithCrLf",
             "<r>\r\n  <a>t</a>\r\n  <b>\r\n    <c>u</c>\r\n  </b>\r\n</r>\r\n",
             {"/r/a", "/r/b/c", "b/c/text()", "/r/text()"}},
        Case{"MixedContent",
             "<r>t1<b>bold</b> t2 <!--c--> t3<?pi d?><i> </i>\n</r>",
             {"/r/text()", "/r/b", "/r/comment()", "i/text()"}},
        Case{"TextSplitByComments",
             "<r>  <!--c-->  x  <!--d-->  <a> <!--e--> </a></r>",
             {"/r/text()", "/r/comment()", "a/comment()", "a/text()"}},
        Case{"CdataSections",
             "<r><a><![CDATA[<x>]]></a><b>x<![CDATA[ ]]>y</b><c><![CDATA[]]></c>"
             "<d> <![CDATA[\n]]> </d></r>",
             {"/r/a/text()", "b/text()", "c/text()", "d/text()", "/r/d"}},
        Case{"Entities",
             "<!DOCTYPE r [<!ENTITY e 'ent'><!ENTITY m '<i>in</i>tail'><!ENTITY sp '  '>"
             "<!ENTITY n '&e;&e;'>]>"
             "<r><a>x&e;y</a><b>&m;</b><c>&sp;</c><d> &e; </d><e>&sp;<f/>&sp;</e><g>&n;&m;</g>"
             "<h>&#32;&#x9;</h><k>a&#13;b</k></r>",
             {"/r/a", "/r/b/i", "b/text()", "c/text()", "d", "e/text()", "g/i", "h", "k"}},
        Case{"EntityInElementContent",
             "<!DOCTYPE r [<!ENTITY e 'x'><!ELEMENT r (a)*><!ELEMENT a (#PCDATA)>]>"
             "<r>  &e;<a> 1 </a>\n  <a>2</a>\n</r>",
             {"/r/text()", "/r/a"}},
        Case{"Namespaces",
             "<p:r xmlns:p='urn:p' xmlns='urn:d'><a p:at='1' at='2'>v</a><p:b/>"
             "<q:c xmlns:q='urn:q'><q:d>w</q:d></q:c><p:a xmlns:p='urn:other'>z</p:a></p:r>",
             {"/p:r/a", "/p:r/p:b", "q:c/q:d", "p:a", "/r/a", "a/text()"},
             {"/p:r/p:b", "//p:a", "//*[namespace-uri()='urn:d']", "//@p:at", "//namespace::*",
              "p:b"}},
        Case{"DocumentLevelNodes",
             "<?top x?><!--before--><!DOCTYPE r [<!--in subset--><!ELEMENT r ANY><?in-dtd d?>]>"
             "<!--after--><r/><!--end--><?tail?>",
             {"/comment()", "/r", "/text()"},
             {"/comment()", "/processing-instruction('top')", "/node()"}},
        Case{"DtdWithEntityFirst",
             "<!DOCTYPE r [<!ENTITY e 'v'><!--c--><!ATTLIST r a CDATA 'd'>]><r>&e;</r>",
             {"/r"}},
        Case{"ExternalDtdUnread", "<!DOCTYPE r SYSTEM 'missing.dtd'><r><a>1</a></r>", {"/r/a"}},
        Case{"Attributes",
             "<!DOCTYPE r [<!ENTITY e 'v'><!ATTLIST x id ID #IMPLIED>]>"
             "<r a='&e;1' b=\"2\" c='  spaced  '><x id='i1' xml:lang='en'/><y xml:id='j'/></r>",
             {"/r/x", "x"},
             {"//@a", "//x[@id='i1']", "id('i1')", "id('j')", "//@xml:lang", "@b", "@*/text()"}},
        Case{"XmlSpace",
             "<r xml:space='preserve'> <a> </a> <b xml:space='default'> </b> </r>",
             {"/r/text()", "a/text()", "b"}},
        Case{"EmptyNodes",
             "<r><a></a><!----><?pi?><![CDATA[]]><b/></r>",
             {"/r/a", "/r/comment()", "/r/text()"},
             {"//processing-instruction()"}},
        Case{"Unicode",
             "<r><a>\xC3\xA9\xE2\x82\xAC</a><\xC3\xA9>x</\xC3\xA9></r>",
             {"/r/a", "\xC3\xA9"}},
        Case{"LongTexts",
             "<!DOCTYPE r [<!ENTITY big '" + Long(40000) + "'>]><r><a>" + Long(300000) +
                 "</a><b>&big;&big;&big;&big;&big;&big;&big;&big;</b><c>" + Long(70000) +
                 "<![CDATA[" + Long(70000) + "]]></c></r>",
             {"/r/a", "b", "c/text()"}},
        Case{"ValidIdReferences",
             "<!DOCTYPE r [<!ELEMENT r (a)*><!ELEMENT a EMPTY>"
             "<!ATTLIST a id ID #IMPLIED ref IDREF #IMPLIED>]>\n<r>\n <a id='x'/>\n <a "
             "ref='x'/>\n</r>",
             {"/r/a"},
             {"id('x')"}},
        Case{"DanglingIdReference",
             "<!DOCTYPE r [<!ELEMENT r (a)*><!ELEMENT a EMPTY>"
             "<!ATTLIST a id ID #IMPLIED ref IDREF #IMPLIED>]><r><a id='x'/><a ref='y'/></r>",
             {"/r/a"}},
        Case{"InvalidContent",
             "<!DOCTYPE r [<!ELEMENT r (a)><!ELEMENT a (#PCDATA)>]><r><a>1</a><b/></r>",
             {"/r/b"}},
        Case{"NamePathLookalikes",
             "<r><a.b>1</a.b><a-b>2</a-b><_c>3</_c><a><b><c>4</c></b><b><c>5</c></b></a></r>",
             {"a.b", "a-b", "_c", "/r/a/b/c", "a/b", "a/b/c/text()"},
             {"/r/a/b/", "./a", "a//c", "a/*", "a/b[2]/c"}}),
    [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
