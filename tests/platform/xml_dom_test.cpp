/*
 * Drives the COM-style XML DOM as a client would: tests create a document through the runtime,
 * load XML from a string or a temporary file, and read the tree back through node pointers,
 * handles and XPath. The runtime must start before a document is created and stop after its last
 * pointer goes, so the fixture brackets its tests with both calls and then counts live objects.
 * Failures take two forms: a load answers false, while refused settings, bad queries and empty
 * pointers raise _com_error.
 */
#include "platform/xml_dom.h"

#include <gtest/gtest.h>

#include <tuple>

#include "platform/com_class_table.h"
#include "support/test_support.h"

namespace {

// A test's local pointers are destroyed when its body returns, before TearDown, so an object still
// counted there is a leaked reference. A pointer kept as a member of the fixture would outlive the
// stop and break this.
class XmlDomTest : public testing::Test {
 protected:
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override {
    CoUninitialize();
    EXPECT_EQ(LiveComObjects(), 0);
  }

  // The created object arrives with one reference, which Adopt takes over without adding another.
  // The iid asked for and the type in the cast must name the same interface, since only a void
  // pointer passes between them.
  static IXMLDOMDocument2Ptr NewDocument() {
    void* created = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_FreeThreadedDOMDocument40, nullptr, CLSCTX_INPROC_SERVER,
                               IXMLDOMDocument2::iid, &created),
              S_OK);
    return IXMLDOMDocument2Ptr::Adopt(static_cast<IXMLDOMDocument2*>(created));
  }

  // The names of the document element's children, as the DOM offers them.
  static std::vector<std::string> ChildNames(const IXMLDOMDocument2Ptr& document) {
    // Needs a loaded document, so callers assert the load first; the walk ends at the empty
    // pointer after the last sibling.
    std::vector<std::string> names;
    for (IXMLDOMNodePtr child = document->GetdocumentElement()->GetfirstChild(); child;
         child = child->GetnextSibling())
      names.push_back(child->GetnodeName());
    return names;
  }

  TempDir dir_;
};

TEST_F(XmlDomTest, NodesTellTheirNamesAndTypes) {
  IXMLDOMDocument2Ptr document = NewDocument();
  ASSERT_TRUE(document->load(dir_.Write(
      "kinds.xml", "<ns:R xmlns:ns='urn:x'>t<ns:a/><!--c--><![CDATA[d]]><?pi x?></ns:R>")));
  std::vector<std::pair<std::string, DOMNodeType>> children;
  for (IXMLDOMNodePtr child = document->GetdocumentElement()->GetfirstChild(); child;
       child = child->GetnextSibling())
    children.emplace_back(child->GetnodeName(), child->GetnodeType());
  EXPECT_EQ(children, (std::vector<std::pair<std::string, DOMNodeType>>{
                          {"#text", NODE_TEXT},
                          {"ns:a", NODE_ELEMENT},
                          {"#comment", NODE_COMMENT},
                          {"#cdata-section", NODE_CDATA_SECTION},
                          {"pi", NODE_PROCESSING_INSTRUCTION}}));
  EXPECT_EQ(document->GetnodeType(), NODE_DOCUMENT);
}

TEST_F(XmlDomTest, HandlesReadWhatNodesRead) {
  IXMLDOMDocument2Ptr document = NewDocument();
  ASSERT_TRUE(document->load(dir_.Write(
      "kinds.xml", "<!--a--><ns:R xmlns:ns='urn:x'>t<ns:a/><!--c--><![CDATA[d]]><?pi x?></ns:R>")));
  const DomNodeHandle top = document->Gethandle();
  EXPECT_EQ(top.GetnodeType(), NODE_DOCUMENT);
  // The document's first child is the leading comment, so the root is that comment's sibling.
  const DomNodeHandle root = top.GetfirstChild().GetnextSibling();
  EXPECT_EQ(root.GetnodeName(), "ns:R");
  EXPECT_FALSE(root.GetnextSibling());
  std::vector<std::tuple<std::string, DOMNodeType, std::string>> children;
  // PeekText gives content without markup: for the instruction just x, its data, while GetnodeName
  // gives its target.
  for (DomNodeHandle child = root.GetfirstChild(); child; child = child.GetnextSibling()) {
    EXPECT_FALSE(child.hasChildNodes());
    children.emplace_back(child.GetnodeName(), child.GetnodeType(), child.PeekText());
  }
  EXPECT_EQ(children, (std::vector<std::tuple<std::string, DOMNodeType, std::string>>{
                          {"#text", NODE_TEXT, "t"},
                          {"ns:a", NODE_ELEMENT, ""},
                          {"#comment", NODE_COMMENT, "c"},
                          {"#cdata-section", NODE_CDATA_SECTION, "d"},
                          {"pi", NODE_PROCESSING_INSTRUCTION, "x"}}));
}

TEST_F(XmlDomTest, ValidationFollowsTheSetting) {
  // Well-formed, but it breaks its own DTD twice: R is declared EMPTY yet has a child, and the
  // child is not declared. Loading it twice into one document shows that the setting is consulted
  // at each load.
  const std::string file =
      dir_.Write("invalid.xml", "<!DOCTYPE R [<!ELEMENT R EMPTY>]><R><undeclared/></R>");
  IXMLDOMDocument2Ptr document = NewDocument();
  document->PutvalidateOnParse(true);
  EXPECT_FALSE(document->load(file));
  document->PutvalidateOnParse(false);
  EXPECT_TRUE(document->load(file));
}

TEST_F(XmlDomTest, WhiteSpaceFollowsTheSetting) {
  // Both line ends must give the same nodes, as an XML parser turns CR LF into LF before it
  // reports text.
  for (const char* xml : {"<R>\n <a/> <b/>\n</R>", "<R>\r\n <a/> <b/>\r\n</R>"}) {
    const std::string file = dir_.Write("spaced.xml", xml);
    IXMLDOMDocument2Ptr document = NewDocument();
    document->PutpreserveWhiteSpace(true);
    ASSERT_TRUE(document->load(file)) << xml;
    EXPECT_EQ(ChildNames(document), (std::vector<std::string>{"#text", "a", "#text", "b", "#text"}))
        << xml;
    // The setting acts while loading, so the file is loaded again; the three blank text nodes go,
    // and five children become two.
    document->PutpreserveWhiteSpace(false);
    ASSERT_TRUE(document->load(file)) << xml;
    EXPECT_EQ(ChildNames(document), (std::vector<std::string>{"a", "b"})) << xml;
  }
}

TEST_F(XmlDomTest, NeverOffersToResolveExternals) {
  IXMLDOMDocument2Ptr document = NewDocument();
  // Turning the setting off must pass; turning it on is refused. The error names IXMLDOMDocument,
  // although the call goes through IXMLDOMDocument2.
  document->PutresolveExternals(false);
  try {
    document->PutresolveExternals(true);
    FAIL() << "resolving externals was accepted";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_NOTIMPL);
    EXPECT_EQ(error.Source(), IXMLDOMDocument::iid);
  }
}

TEST_F(XmlDomTest, SetPropertyAcceptsOnlySelectionLanguage) {
  IXMLDOMDocument2Ptr document = NewDocument();
  document->setProperty("SelectionLanguage", "XPath");
  // Each half of the accepted pair is spoiled in turn: a known name with a wrong value, then an
  // unknown name with a good value.
  for (const auto& [name, value] :
       {std::pair<const char*, const char*>{"SelectionLanguage", "Lisp"},
        {"NoSuchProperty", "XPath"}}) {
    try {
      document->setProperty(name, value);
      ADD_FAILURE() << name << " = " << value << " was accepted";
    } catch (const _com_error& error) {
      EXPECT_EQ(error.Error(), E_INVALIDARG);
      EXPECT_EQ(error.Source(), IXMLDOMDocument2::iid);
    }
  }
}

TEST_F(XmlDomTest, LoadFailsWithoutRaising) {
  IXMLDOMDocument2Ptr document = NewDocument();
  // No file, a tag closed out of order and an empty file each answer false; an exception would
  // fail the test by itself.
  EXPECT_FALSE(document->load(dir_.path() + "/missing.xml"));
  EXPECT_FALSE(document->load(dir_.Write("broken.xml", "<R><a></R>")));
  EXPECT_FALSE(document->load(dir_.Write("empty.xml", "")));
  EXPECT_FALSE(document->GetdocumentElement());
}

TEST_F(XmlDomTest, AnUnloadedDocumentHoldsNothing) {
  // A fresh document and one whose load failed must look alike. The unclosed r is met before the
  // error shows, so the second round proves that no partial tree stays.
  for (const bool failedLoad : {false, true}) {
    IXMLDOMDocument2Ptr document = NewDocument();
    if (failedLoad) {
      EXPECT_FALSE(document->loadXML("<r>"));
    }
    EXPECT_FALSE(document->GetfirstChild()) << failedLoad;
    EXPECT_FALSE(document->hasChildNodes()) << failedLoad;
    EXPECT_EQ(std::string(document->Gettext()), "") << failedLoad;
    EXPECT_FALSE(document->GetdocumentElement()) << failedLoad;
    EXPECT_FALSE(document->Gethandle()) << failedLoad;
    EXPECT_FALSE(document->GettextStorage()) << failedLoad;
    EXPECT_EQ(document->selectNodes("//*")->length, 0) << failedLoad;
    // The same query raises E_FAIL on a loaded document, as SelectsNodesWithXPath shows.
    EXPECT_EQ(document->selectNodes("/[")->length, 0) << "nothing to select, no query read";
    EXPECT_FALSE(document->selectSingleNode("/r")) << failedLoad;
  }
}

TEST_F(XmlDomTest, EmptyHandleRaisesPointerError) {
  IXMLDOMNodePtr none;
  try {
    // The empty pointer itself raises here, so no method is entered on a null object.
    none->GetnodeName();
    FAIL() << "an empty handle was used";
  } catch (const _com_error& error) {
    EXPECT_EQ(error.Error(), E_POINTER);
  }
}

TEST_F(XmlDomTest, NodesKeepTheirTreeAfterTheDocumentGoes) {
  IXMLDOMNodePtr element;
  {
    IXMLDOMDocument2Ptr document = NewDocument();
    ASSERT_TRUE(document->load(dir_.Write("a.xml", "<R><a>text</a></R>")));
    element = document->GetdocumentElement()->GetfirstChild();
    // Replaces the document's tree while element still points into the old one; the end of the
    // block then releases the document too.
    ASSERT_TRUE(document->load(dir_.Write("b.xml", "<S/>")));
  }
  // The one object left is the element; the tree that it keeps alive is not counted.
  EXPECT_EQ(LiveComObjects(), 1);
  EXPECT_EQ(element->GetnodeName(), "a");
  EXPECT_EQ(element->GetfirstChild()->Gettext(), "text");
}

// XPath answers from libxml2's tree of the document, made on first need:
// its nodes keep the document's trees alive as the others do, and a load
// that fails leaves no tree behind.
TEST_F(XmlDomTest, NodesThatXPathSelectsKeepTheirTree) {
  IXMLDOMNodePtr attribute;
  IXMLDOMNodePtr element;
  {
    IXMLDOMDocument2Ptr document = NewDocument();
    ASSERT_TRUE(document->load(dir_.Write("a.xml", "<R><a n='v'>text</a></R>")));
    attribute = document->selectSingleNode("//@n");
    element = document->selectSingleNode("//a[@n='v']");
    // The input ends inside u, after a complete t, so a half-built tree would show in the checks
    // below. The two nodes selected before still hold the first tree.
    ASSERT_FALSE(document->load(dir_.Write("b.xml", "<S><t>1</t><u>")));
    EXPECT_FALSE(document->GetdocumentElement());
    EXPECT_FALSE(document->hasChildNodes());
    EXPECT_EQ(document->selectNodes("//*")->length, 0);
  }
  EXPECT_EQ(LiveComObjects(), 2);
  EXPECT_EQ(attribute->GetnodeType(), NODE_ATTRIBUTE);
  EXPECT_EQ(std::string(attribute->Gettext()), "v");
  EXPECT_EQ(std::string(attribute->GetfirstChild()->Gettext()), "v");
  EXPECT_EQ(element->GetnodeName(), "a");
  EXPECT_EQ(std::string(element->selectSingleNode("text()")->Gettext()), "text");
  // Going up to the parent and down again needs the whole old tree, not just the selected element.
  EXPECT_EQ(std::string(element->selectSingleNode("../a/@n")->Gettext()), "v");
}

// As libxml2's own tree builder: what entities expand to may reach ten
// times the document only while it stays under 10 MB. libxml2 2.11 and
// later allow any ratio only below 1 MB, and five times the document past it.
TEST_F(XmlDomTest, EntitiesExpandWithinTheParsersLimits) {
  // Each reference costs ten characters with its tags and yields a thousand, so the text grows
  // about a hundred times as fast as the document.
  const auto document_of = [](int references) {
    std::string xml = "<!DOCTYPE r [<!ENTITY a '" + std::string(1000, 'a') + "'>]><r>";
    for (int i = 0; i < references; ++i) xml += "<b>&a;</b>";
    return xml + "</r>";
  };
  IXMLDOMDocument2Ptr document = NewDocument();
  // The DTD declares the entity but neither r nor b, so validation would refuse the document for
  // that reason instead.
  document->PutvalidateOnParse(false);
  ASSERT_TRUE(document->loadXML(document_of(900))) << "900 KB from 9 KB";
  const IXMLDOMNodeListPtr expanded = document->selectNodes("/r/b");
  ASSERT_EQ(expanded->length, 900);
  EXPECT_EQ(std::string(expanded->item[899]->Gettext()), std::string(1000, 'a'));
  // Here the ratio is again near a hundred, as for 900 references, but the size is past 1 MB,
  // where such a ratio is no longer allowed.
  EXPECT_FALSE(document->loadXML(document_of(10000))) << "10 MB from 100 KB";
}

TEST_F(XmlDomTest, HandlesCountReferences) {
  IXMLDOMDocument2Ptr document = NewDocument();
  // The copy adds a reference and each nullptr drops one, so the object outlives its first pointer
  // and goes with the second.
  IXMLDOMDocument2Ptr copy = document;
  document = nullptr;
  EXPECT_EQ(LiveComObjects(), 1);
  copy = nullptr;
  EXPECT_EQ(LiveComObjects(), 0);
}

TEST_F(XmlDomTest, DocumentOffersItsInterfacesOnly) {
  IXMLDOMDocument2Ptr document = NewDocument();
  EXPECT_TRUE(ComPtr<IXMLDOMNode>::QueryFrom(document.Get()));
  EXPECT_TRUE(ComPtr<IXMLDOMDocument>::QueryFrom(document.Get()));
  // Starts out non-null, as its own address, so that the last check can tell whether a failed
  // QueryInterface clears its result.
  void* none = &none;
  const IID other = {0x12345678, 0, 0, {0, 0, 0, 0, 0, 0, 0, 1}};
  EXPECT_EQ(document->QueryInterface(other, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
}

TEST_F(XmlDomTest, SelectsNodesWithXPath) {
  IXMLDOMDocument2Ptr document = NewDocument();
  ASSERT_TRUE(document->load(dir_.Write(
      "select.xml", "<ns:R xmlns:ns='urn:x'><a>1</a><a>2<!--c--></a><b>three</b></ns:R>")));
  IXMLDOMNodeListPtr list = document->selectNodes("/ns:R/a");
  ASSERT_EQ(list->length, 2);
  EXPECT_EQ(std::string(list->item[1]->text), "2");
  // An index outside the list, on either side, gives an empty pointer and raises nothing.
  EXPECT_FALSE(list->item[2]);
  EXPECT_FALSE(list->item[-1]);
  EXPECT_EQ(document->selectNodes("/R/a")->length, 0) << "prefixes are part of the name";

  IXMLDOMElementPtr root = document->GetdocumentElement();
  EXPECT_EQ(std::string(root->selectSingleNode("b")->Gettext()), "three");
  EXPECT_FALSE(root->selectSingleNode("missing"));
  // Converting to an element pointer asks the node for that interface; where it is lacking, the
  // result is empty and nothing is raised.
  EXPECT_TRUE(IXMLDOMElementPtr(list->item[0]));
  EXPECT_FALSE(IXMLDOMElementPtr(list->item[0]->GetfirstChild())) << "a text node is no element";

  // The first query does not parse; the second does, but yields a number instead of nodes. Both
  // raise, unlike a query that merely matches nothing.
  for (const char* query : {"/[", "count(//a)"}) {
    try {
      document->selectNodes(query);
      ADD_FAILURE() << query << " selected nodes";
    } catch (const _com_error& error) {
      EXPECT_EQ(error.Error(), E_FAIL);
      EXPECT_EQ(error.Source(), IXMLDOMNode::iid);
    }
  }
}

// A step names an element as written, in full: neither a part nor more of
// its name, nor its prefix or local name alone.
TEST_F(XmlDomTest, NameStepsMatchWholeWrittenNames) {
  IXMLDOMDocument2Ptr document = NewDocument();
  ASSERT_TRUE(document->load(
      dir_.Write("names.xml",
                 "<r xmlns:x='urn:x' xmlns:xy='urn:y'><name>1</name><x:name>2</x:name>"
                 "<xy:name>3</xy:name><names>4</names><n>5</n></r>")));
  IXMLDOMElementPtr root = document->GetdocumentElement();
  // An empty text means that the step must find nothing. The misses lie close to real names:
  // y:name is the tail of xy:name, and x: and :name lack one half, yet none of them may raise.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"name", "1"},  {"x:name", "2"}, {"xy:name", "3"}, {"names", "4"},  {"n", "5"},
      {"nam", ""},    {"namess", ""},  {"x:nam", ""},    {"x:", ""},      {"x", ""},
      {"y:name", ""}, {":name", ""},   {"x:names", ""},  {"xyz:name", ""}};
  for (const auto& [step, text] : cases) {
    const IXMLDOMNodePtr found = root->selectSingleNode(step);
    // No named element in the sample is empty, so an empty string here can only mean a miss.
    EXPECT_EQ(found ? std::string(found->Gettext()) : std::string(), text) << step;
  }
}

// An element reads as all text below it, of one node or of many.
TEST_F(XmlDomTest, ElementsReadTheTextBelowThem) {
  IXMLDOMDocument2Ptr document = NewDocument();
  ASSERT_TRUE(document->load(dir_.Write(
      "texts.xml",
      "<r><a>one</a><b><![CDATA[two]]></b><c>th<![CDATA[r]]>ee</c>"
      "<d>f<i>ou</i>r</d><e/><f><!--x--></f><g>a long value that needs a block</g></r>")));
  IXMLDOMElementPtr root = document->GetdocumentElement();
  // Text is joined in document order across nodes and levels: d is f, then ou from the nested i,
  // then r. A comment adds nothing, so f reads as empty.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"a", "one"},
      {"b", "two"},
      {"c", "three"},
      {"d", "four"},
      {"e", ""},
      {"f", ""},
      {"g", "a long value that needs a block"}};
  for (const auto& [step, text] : cases)
    EXPECT_EQ(std::string(root->selectSingleNode(step)->Gettext()), text) << step;
}

// Runs without the fixture because the first create must find the runtime stopped.
TEST(ComRuntimeTest, CreatesOnlyKnownClassesAfterStart) {
  void* object = nullptr;
  EXPECT_EQ(CoCreateInstance(CLSID_FreeThreadedDOMDocument40, nullptr, CLSCTX_INPROC_SERVER,
                             IUnknown::iid, &object),
            CO_E_NOTINITIALIZED);
  CoInitialize(nullptr);
  const CLSID unknown = {0x88d969c1, 0xf192, 0x11d4, {0, 0, 0, 0, 0, 0, 0, 0}};
  EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_INPROC_SERVER, IUnknown::iid, &object),
            REGDB_E_CLASSNOTREG);
  // The factory handed back is kept so that the class can be registered again; without it the
  // create below would fail.
  const ClassFactory factory = RevokeComClass(CLSID_FreeThreadedDOMDocument40);
  EXPECT_EQ(CoCreateInstance(CLSID_FreeThreadedDOMDocument40, nullptr, CLSCTX_INPROC_SERVER,
                             IUnknown::iid, &object),
            REGDB_E_CLASSNOTREG);
  RegisterComClass(CLSID_FreeThreadedDOMDocument40, factory);
  ASSERT_EQ(CoCreateInstance(CLSID_FreeThreadedDOMDocument40, nullptr, CLSCTX_INPROC_SERVER,
                             IUnknown::iid, &object),
            S_OK);
  // No smart pointer owns this object, so its reference is dropped by hand, and before the stop.
  static_cast<IUnknown*>(object)->Release();
  CoUninitialize();
}

#ifndef NDEBUG
// EXPECT_DEATH runs the block in a child process, so the object left alive there does not reach
// this process's count. The last argument is matched against what the child writes to stderr.
TEST(ComRuntimeDeathTest, StoppingWithALiveHandleIsCaughtInDebugBuilds) {
  EXPECT_DEATH(
      {
        CoInitialize(nullptr);
        void* object = nullptr;
        CoCreateInstance(CLSID_FreeThreadedDOMDocument40, nullptr, CLSCTX_INPROC_SERVER,
                         IUnknown::iid, &object);
        CoUninitialize();
      },
      "released before the runtime stops");
}
#endif

}  // namespace
