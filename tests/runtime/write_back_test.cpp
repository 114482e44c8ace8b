// What a typed binding gives back of a document it read: tables of small
// documents whose expected text is written by hand from the README's rules
// and XML's. The bindings are generated at build time from
// binding_samples/plist.xml (a dict of key/value pairs, fields key, string,
// integer), article.xml (a body of p, tbl and note, and an xs:info) and
// stream.xml (values a and b, then records rec).

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "ArticleBinding.h"
#include "PlistBinding.h"
#include "StreamBinding.h"
#include "support/test_support.h"

namespace {

using tessaform::ReadOptions;

const std::string kDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
const std::string kRoot =
    "<article xmlns:xs=\"urn:example:xs\" xmlns:m=\"urn:example:meta\">\n";

// The writer's own form: its declaration, two spaces a level.
std::string Article(const std::string& inner, const std::string& root = kRoot) {
  return kDecl + root + inner + "</article>\n";
}

std::string Dict(const std::string& inner) {
  return kDecl + "<plist version=\"1.0\">\n  <dict>\n" + inner + "  </dict>\n</plist>\n";
}

struct Row {
  const char* name;
  std::string input;
  std::string expected;  // empty: the input itself
};

void ExpectWrittenBack(const std::vector<Row>& rows, const ReadOptions& options) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string expected = row.expected.empty() ? row.input : row.expected;
    try {
      const article::Article read = article::ReadString(row.input, options);
      EXPECT_EQ(article::WriteString(read), expected);
      // What was written reads as the same document.
      EXPECT_EQ(article::ReadString(article::WriteString(read), options), read);
    } catch (const std::exception& error) {
      ADD_FAILURE() << error.what();
    }
  }
}

// Children in an order other than the fields' come back in that order;
// unknown content comes back where it stood, with its declarations.
TEST(WriteBackTest, KeepsChildOrderAndUnknownContentInPlace) {
  const std::vector<Row> rows = {
      {"p, tbl, p",
       Article("  <body>\n    <p>one</p>\n    <tbl>\n      <row>1</row>\n    </tbl>\n"
               "    <p>two</p>\n  </body>\n"),
       ""},
      {"tbl before p, info before body",
       Article("  <xs:info id=\"1\"/>\n  <body>\n    <tbl/>\n    <p>x</p>\n  </body>\n"), ""},
      {"unknown element with nested content and its own declaration",
       Article("  <body>\n    <p>one</p>\n"
               "    <u:ext xmlns:u=\"urn:u\" a=\"1\"><u:in>t &amp; <deep b=\"2\"/></u:in></u:ext>\n"
               "    <p>two</p>\n  </body>\n"),
       ""},
      {"unknown element whose prefix is declared on the root",
       Article("  <body>\n    <m:extra>x</m:extra>\n    <p>one</p>\n  </body>\n"), ""},
      {"unknown child of a struct among known ones, with a default namespace",
       Article("  <body>\n    <tbl>\n      <row>1</row>\n"
               "      <cell xmlns=\"urn:c\"><v>9</v></cell>\n      <row>2</row>\n"
               "    </tbl>\n  </body>\n"),
       ""},
      {"unknown attributes, one prefixed, written after the known ones",
       Article("  <body>\n    <tbl m:flag=\"yes\" border=\"1\" plain=\"&lt;&amp;&quot;\"/>\n"
               "  </body>\n"),
       Article("  <body>\n    <tbl border=\"1\" m:flag=\"yes\" plain=\"&lt;&amp;&quot;\"/>\n"
               "  </body>\n")},
      {"unknown attribute of a prefix declared on its own element",
       Article("  <xs:info xmlns:q=\"urn:q\" q:x=\"1\" id=\"2\"/>\n"),
       Article("  <xs:info xmlns:q=\"urn:q\" id=\"2\" q:x=\"1\"/>\n")},
  };
  ExpectWrittenBack(rows, {});
}

// Stray text in a struct that holds none makes its content mixed: the
// writer adds no white space of its own there, which would read back as
// part of the text (and grow at each round trip).
TEST(WriteBackTest, KeepsStrayTextAsWritten) {
  const std::vector<Row> rows = {
      {"between two values",
       "<article><body><p>one</p>stray &amp; text<p>two</p></body></article>",
       Article("  <body>\n    <p>one</p>stray &amp; text<p>two</p>\n  </body>\n", "<article>\n")},
      {"with white space of its own, around a struct",
       "<article><body>\n  a <tbl><row>1</row></tbl> b\n</body></article>",
       Article("  <body>\n  a <tbl>\n      <row>1</row>\n    </tbl> b\n</body>\n",
               "<article>\n")},
  };
  ExpectWrittenBack(rows, {});
  for (const Row& row : rows) {
    const std::string once = article::WriteString(article::ReadString(row.input));
    EXPECT_EQ(article::WriteString(article::ReadString(once)), once) << row.name;
  }
}

// A document in the fields' order holding nothing unknown costs nothing
// below its root. A note keeps the hash of its markup as read, by design.
TEST(WriteBackTest, KeepsNothingForADocumentInTheFieldsOrder) {
  const std::string input = Article(
      "  <body>\n    <p>one</p>\n    <p>two</p>\n    <tbl border=\"1\">\n"
      "      <row>1</row>\n    </tbl>\n    <tbl/>\n  </body>\n"
      "  <xs:info xs:kind=\"k\" id=\"1\">\n    <m:author>Ann</m:author>\n  </xs:info>\n");
  const article::Article read = article::ReadString(input);
  ASSERT_TRUE(read.body && read.info);
  EXPECT_TRUE(read.body->tessaform_kept.empty());
  for (const article::Tbl& tbl : read.body->tbl) EXPECT_TRUE(tbl.tessaform_kept.empty());
  EXPECT_TRUE(read.info->tessaform_kept.empty());
  EXPECT_EQ(article::WriteString(read), input);

  const plist::Plist dict = plist::ReadString(
      "<plist version=\"1.0\"><dict><key>a</key><key>b</key><string>x</string>"
      "<integer>1</integer></dict></plist>");
  EXPECT_TRUE(dict.dict->tessaform_kept.empty());
}

struct ReportRow {
  const char* name;
  std::string input;
  std::size_t elements, attributes, texts;
  int firstLine;
  std::string firstPath;
};

// The report counts what was kept and names the first; rejectUnknown
// refuses each kind alone.
TEST(WriteBackTest, ReportsUnknownContentAndRefusesItOnRequest) {
  const std::vector<ReportRow> rows = {
      {"one element", "<article>\n<body>\n<ext><a/><b/></ext>\n</body>\n</article>", 1, 0, 0, 3,
       "/article/body/ext"},
      {"attribute first, then an element",
       "<article>\n<body>\n<tbl\n z=\"1\"/>\n</body>\n<ext/>\n<ext/>\n</article>", 2, 1, 0, 4,
       "/article/body/tbl/@z"},
      {"text only", "<article>\n<body>\n<p>x</p> y </body>\n</article>", 0, 0, 1, 3,
       "/article/body"},
      {"a prefixed attribute on the root",
       "<article xmlns:q=\"urn:q\" q:v=\"1\"/>", 0, 1, 0, 1, "/article/@q:v"},
  };
  for (const ReportRow& row : rows) {
    SCOPED_TRACE(row.name);
    tessaform::ReadReport report;
    ReadOptions options;
    options.report = &report;
    article::ReadString(row.input, options);
    EXPECT_EQ(report.unknownElements, row.elements);
    EXPECT_EQ(report.unknownAttributes, row.attributes);
    EXPECT_EQ(report.unknownTexts, row.texts);
    EXPECT_EQ(report.firstLine, row.firstLine);
    EXPECT_EQ(report.firstPath, row.firstPath);
    EXPECT_THROW(article::ReadString(row.input, ReadOptions{true}), tessaform::ReadError);
    ReadOptions both{true};
    both.keepLayout = true;
    EXPECT_THROW(article::ReadString(row.input, both), tessaform::ReadError);
  }
  tessaform::ReadReport report;
  ReadOptions options;
  options.report = &report;
  article::ReadString("<article><body><p>x</p></body></article>", options);
  EXPECT_EQ(report.unknownElements + report.unknownAttributes + report.unknownTexts, 0u);
  EXPECT_EQ(report.firstLine, 0);
  EXPECT_EQ(report.firstPath, "");
}

// Declarations stay where the document wrote them, with its prefixes.
TEST(WriteBackTest, KeepsNamespacesAsWritten) {
  const std::vector<Row> rows = {
      {"declarations below the root, one unused",
       Article("  <body xmlns:z=\"urn:z\">\n    <p>one</p>\n  </body>\n"
               "  <xs:info xmlns:y=\"urn:y\" id=\"1\"/>\n"),
       ""},
      {"another prefix than the samples'",
       Article("  <xsd:info xsd:kind=\"k\" id=\"1\">\n    <m:author>Ann</m:author>\n"
               "  </xsd:info>\n",
               "<article xmlns:xsd=\"urn:example:xs\" xmlns:m=\"urn:example:meta\">\n"),
       ""},
      {"a default namespace instead of a prefix",
       Article("  <info xmlns=\"urn:example:xs\" xmlns:k=\"urn:example:xs\" k:kind=\"k\">\n"
               "    <author xmlns=\"urn:example:meta\">Ann</author>\n  </info>\n",
               "<article>\n"),
       ""},
      {"the samples' namespace declared again lower down, other prefix",
       Article("  <xs:info id=\"1\">\n    <mm:author xmlns:mm=\"urn:example:meta\">A</mm:author>\n"
               "  </xs:info>\n"),
       ""},
      {"no declaration at all",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<article>\n  <body>\n    <p>a</p>\n"
       "  </body>\n</article>\n",
       ""},
  };
  ExpectWrittenBack(rows, {});
}

// A document the program makes declares the samples' namespaces, in name
// order; a struct moved into it from a document of other prefixes declares
// what its names need.
TEST(WriteBackTest, DeclaresWhatAProgramMadeDocumentNeeds) {
  article::Article made;
  made.info.emplace();
  made.info->kind = "k";
  made.info->author = "Ann";
  // The first sample's declarations, as it orders them.
  const std::string madeRoot = kRoot;
  EXPECT_EQ(article::WriteString(made),
            Article("  <xs:info xs:kind=\"k\">\n    <m:author>Ann</m:author>\n  </xs:info>\n",
                    madeRoot));

  const struct {
    const char* name;
    std::string input;
    std::string info;  // as written into the made document
  } rows[] = {
      {"prefixes of the root",
       "<article xmlns:xsd=\"urn:example:xs\" xmlns:mm=\"urn:example:meta\">"
       "<xsd:info xsd:kind=\"k\"><mm:author>A</mm:author></xsd:info></article>",
       "  <xsd:info xmlns:xsd=\"urn:example:xs\" xsd:kind=\"k\">\n"
       "    <mm:author xmlns:mm=\"urn:example:meta\">A</mm:author>\n  </xsd:info>\n"},
      {"a default namespace of the root",
       "<article xmlns:k=\"urn:example:xs\"><info xmlns=\"urn:example:xs\" k:kind=\"v\"/>"
       "</article>",
       "  <info xmlns=\"urn:example:xs\" xmlns:k=\"urn:example:xs\" k:kind=\"v\"/>\n"},
      {"an unknown element whose prefix the root declared",
       "<article xmlns:q=\"urn:q\"><xs:info xmlns:xs=\"urn:example:xs\"><q:e/></xs:info>"
       "</article>",
       "  <xs:info xmlns:xs=\"urn:example:xs\">\n    <q:e xmlns:q=\"urn:q\"/>\n  </xs:info>\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    article::Article target;
    target.info = article::ReadString(row.input).info;
    const std::string written = article::WriteString(target);
    EXPECT_EQ(written, Article(row.info, madeRoot));
    EXPECT_EQ(article::ReadString(written), target);
  }
}

// Changes to the vectors of a dict read as key, string, key, integer.
TEST(WriteBackTest, FillsTheRecordedPlacesAfterVectorChanges) {
  const std::string input = Dict(
      "    <key>a</key>\n    <string>x</string>\n    <key>b</key>\n    <integer>1</integer>\n");
  auto line = [](const char* name, const char* value) {
    return std::string("    <") + name + ">" + value + "</" + name + ">\n";
  };
  const struct {
    const char* name;
    void (*change)(plist::Dict&);
    std::string expected;
  } rows[] = {
      {"unchanged", [](plist::Dict&) {}, input},
      {"insert at the front of key and string",
       [](plist::Dict& d) {
         d.key.insert(d.key.begin(), "z");
         d.string_.insert(d.string_.begin(), "w");
       },
       Dict(line("key", "z") + line("string", "w") + line("key", "a") + line("integer", "1") +
            line("key", "b") + line("string", "x"))},
      {"erase the first key",
       [](plist::Dict& d) { d.key.erase(d.key.begin()); },
       Dict(line("key", "b") + line("string", "x") + line("integer", "1"))},
      {"reorder the keys",
       [](plist::Dict& d) { std::swap(d.key[0], d.key[1]); },
       Dict(line("key", "b") + line("string", "x") + line("key", "a") + line("integer", "1"))},
      {"append a key and a string: a pair",
       [](plist::Dict& d) {
         d.key.push_back("c");
         d.string_.push_back("y");
       },
       Dict(line("key", "a") + line("string", "x") + line("key", "b") + line("integer", "1") +
            line("key", "c") + line("string", "y"))},
      {"append two keys, a string and an integer: in turn, in the fields' order",
       [](plist::Dict& d) {
         d.key.push_back("c");
         d.key.push_back("d");
         d.string_.push_back("y");
         d.integer.push_back(2);
       },
       Dict(line("key", "a") + line("string", "x") + line("key", "b") + line("integer", "1") +
            line("key", "c") + line("string", "y") + line("integer", "2") + line("key", "d"))},
      {"clear what was kept: the fields' order",
       [](plist::Dict& d) { d.tessaform_kept.clear(); },
       Dict(line("key", "a") + line("key", "b") + line("string", "x") + line("integer", "1"))},
      {"erase every value",
       [](plist::Dict& d) {
         d.key.clear();
         d.string_.clear();
         d.integer.clear();
       },
       kDecl + "<plist version=\"1.0\">\n  <dict/>\n</plist>\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    plist::Plist document = plist::ReadString(input);
    row.change(*document.dict);
    const std::string written = plist::WriteString(document);
    EXPECT_EQ(written, row.expected);
    EXPECT_EQ(plist::ReadString(written), document);
  }
  plist::Plist cleared = plist::ReadString(input);
  cleared.dict->tessaform_kept.clear();
  EXPECT_TRUE(cleared.dict->tessaform_kept.empty());
}

// == sees values, child order and unknown content, not layout, prefixes or
// where declarations stand.
TEST(WriteBackTest, ComparesWhatAProgramSees) {
  plist::Plist made;
  made.version = 1.0;
  made.dict.emplace();
  made.dict->key = {"a", "b"};
  made.dict->string_ = {"x"};
  made.dict->integer = {1};
  const std::string inOrder =
      "<plist version=\"1.0\"><dict><key>a</key><key>b</key><string>x</string>"
      "<integer>1</integer></dict></plist>";
  const std::string otherOrder =
      "<plist version=\"1.0\"><dict><key>a</key><string>x</string><key>b</key>"
      "<integer>1</integer></dict></plist>";
  const std::string withUnknown =
      "<plist version=\"1.0\"><dict><key>a</key><key>b</key><string>x</string>"
      "<integer>1</integer><date>d</date></dict></plist>";
  const std::string laidOut =
      "<?xml version=\"1.0\"?>\n<!-- c -->\n<plist version=\"1.0\">\n <dict>\n  <key>a</key>"
      "<!-- between -->\n  <key>b</key><?pi x?>\n\n  <string>x</string>\n"
      "  <integer>1</integer>\n </dict>\n</plist>\n";
  ReadOptions layout;
  layout.keepLayout = true;
  EXPECT_EQ(plist::ReadString(inOrder), plist::ReadString(inOrder));
  EXPECT_EQ(plist::ReadString(otherOrder), plist::ReadString(otherOrder));
  EXPECT_EQ(plist::ReadString(inOrder), made);
  EXPECT_EQ(made, plist::ReadString(inOrder));
  EXPECT_NE(plist::ReadString(otherOrder), made);
  EXPECT_NE(plist::ReadString(otherOrder), plist::ReadString(inOrder));
  EXPECT_NE(plist::ReadString(withUnknown), plist::ReadString(inOrder));
  EXPECT_NE(plist::ReadString(withUnknown), made);
  EXPECT_EQ(plist::ReadString(laidOut, layout), made);
  EXPECT_EQ(plist::ReadString(laidOut, layout), plist::ReadString(inOrder));

  const std::string samples =
      "<article xmlns:xs=\"urn:example:xs\"><xs:info xs:kind=\"k\"/></article>";
  const std::string otherPrefix =
      "<article><xsd:info xmlns:xsd=\"urn:example:xs\" xsd:kind=\"k\"/></article>";
  const std::string defaultNamespace =
      "<article xmlns:k=\"urn:example:xs\" xmlns:unused=\"urn:u\">"
      "<info xmlns=\"urn:example:xs\" k:kind=\"k\"/></article>";
  const std::string otherUnknownAttribute =
      "<article xmlns:xs=\"urn:example:xs\"><xs:info xs:kind=\"k\" z=\"1\"/></article>";
  EXPECT_EQ(article::ReadString(samples), article::ReadString(otherPrefix));
  EXPECT_EQ(article::ReadString(samples), article::ReadString(defaultNamespace));
  EXPECT_NE(article::ReadString(samples), article::ReadString(otherUnknownAttribute));
}

// With the layout kept, a document read and written back unchanged is the
// same text, and a value changed changes its line only.
TEST(WriteBackTest, KeepsTheLayoutByteForByte) {
  const std::vector<Row> rows = {
      {"comments and instructions around the document element",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- before -->\n<?pi before?>\n"
       "<article>\n  <body>\n    <p>a</p>\n  </body>\n</article>\n<!-- after -->\n<?pi after?>\n",
       ""},
      {"no XML declaration, odd indentation, comments between elements",
       "<article>\n\t<body><!-- c --><p>a</p>\n\n   <p>b</p><?x y?>\n\t</body>\n</article>\n", ""},
      {"CDATA values",
       "<article><body><p><![CDATA[a < b & c]]></p><tbl><row><![CDATA[7]]></row></tbl></body>"
       "</article>\n",
       ""},
      {"both forms of empty elements",
       "<article><body><p></p><p/><tbl></tbl><tbl/><tbl border=\"1\"></tbl></body>"
       "<xs:info xmlns:xs=\"urn:example:xs\"></xs:info></article>\n",
       ""},
      {"attributes on several lines, in the document's order",
       "<article xmlns:xs=\"urn:example:xs\"\n         xmlns:m=\"urn:example:meta\">\n"
       "  <xs:info id=\"1\"\n           xs:kind=\"k\"\n           m:extra=\"e\">\n"
       "    <m:author>Ann</m:author>\n  </xs:info>\n</article>\n",
       ""},
      {"escapes that are kept",
       "<article><body><p>&lt;a&gt; &amp; ]]&gt;</p><tbl border=\"1\" t=\"&quot;&lt;&amp;&#9;\"/>"
       "</body></article>\n",
       "<article><body><p>&lt;a> &amp; ]]&gt;</p><tbl border=\"1\" t=\"&quot;&lt;&amp;&#9;\"/>"
       "</body></article>\n"},
      {"unknown content and markup as written",
       "<article xmlns:m=\"urn:example:meta\"><body>\n  <ext  a = \"1\" ><!-- in --><i/></ext>\n"
       "  <note>a <b class=\"x\" >bold</b> <m:c/> &amp; <!-- k --> end</note>\n"
       "  stray\n</body></article>\n",
       ""},
  };
  ReadOptions layout;
  layout.keepLayout = true;
  ExpectWrittenBack(rows, layout);

  const std::string input =
      "<article>\n  <body>\n    <p>one</p>\n    <tbl border=\"1\">\n      <row>1</row>\n"
      "    </tbl>\n    <p>two</p>\n  </body>\n</article>\n";
  article::Article read = article::ReadString(input, layout);
  read.body->p[1] = "three";
  read.body->tbl[0].row[0] = 5;
  EXPECT_EQ(article::WriteString(read),
            "<article>\n  <body>\n    <p>one</p>\n    <tbl border=\"1\">\n      <row>5</row>\n"
            "    </tbl>\n    <p>three</p>\n  </body>\n</article>\n");
}

// Markup that is not well-formed where it is written is refused, naming the
// field, and the file written before stays.
TEST(WriteBackTest, RefusesMarkupThatIsNotWellFormed) {
  const std::string good = Article("  <body>\n    <note>a <b>b</b></note>\n  </body>\n");
  const struct {
    const char* name;
    std::string markup;
  } rows[] = {
      {"unclosed tag", "a <b>bold"},
      {"undeclared prefix", "a <q:b>bold</q:b>"},
      {"a stray end tag", "a </b>"},
      {"a bare ampersand", "a & b"},
      {"an undeclared prefix on an attribute", "<b q:c=\"1\"/>"},
  };
  TempDir dir;
  const std::string path = dir.path() + "/article.xml";
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    article::Article document = article::ReadString(good);
    article::Write(document, path);
    document.body->note->markup = row.markup;
    try {
      article::WriteString(document);
      ADD_FAILURE() << "written";
    } catch (const tessaform::WriteError& error) {
      EXPECT_NE(std::string(error.what()).find("/article/body/note"), std::string::npos)
          << error.what();
      EXPECT_NE(std::string(error.what()).find("not well-formed"), std::string::npos)
          << error.what();
    }
    EXPECT_THROW(article::Write(document, path), tessaform::WriteError);
    EXPECT_EQ(ReadFile(path), good);
    EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"article.xml"});
  }

  // A reader would take a raw CR for a line feed.
  article::Article withCr = article::ReadString(good);
  withCr.body->note->markup = "a\r\nb";
  try {
    article::WriteString(withCr);
    ADD_FAILURE() << "written";
  } catch (const tessaform::WriteError& error) {
    EXPECT_NE(std::string(error.what()).find("/article/body/note: a CR in markup"),
              std::string::npos)
        << error.what();
  }

  // Markup whose prefix is declared outside it, read unchanged, is written as read.
  const std::string leaning = Article(
      "  <body>\n    <note>a <m:b x=\"1\">b</m:b> <![CDATA[<c>]]> &amp;</note>\n  </body>\n");
  EXPECT_EQ(article::WriteString(article::ReadString(leaning)), leaning);
  // Moved where the prefix is not declared, it declares it itself.
  article::Article moved;
  moved.body = article::ReadString(leaning).body;
  article::Article again = article::ReadString(article::WriteString(moved));
  EXPECT_EQ(again, moved);
}

}  // namespace

// What a read keeps holds whichever way the document was read: a stream
// ended early, the layout kept or not, a DOCTYPE that gives attributes.
TEST(WriteBackTest, KeepsWhatWasReadWhateverTheRead) {
  const std::string values =
      "<article><body><p u=\"1\">one</p><tbl><row>1</row></tbl><p u=\"2\">two</p>"
      "<tbl><row>2</row></tbl></body></article>";
  const article::Article soFar =
      article::ReadEachString<article::Tbl>(values, [](const article::Tbl&) { return false; });
  EXPECT_EQ(article::WriteString(soFar),
            kDecl + "<article>\n  <body>\n    <p u=\"1\">one</p>\n  </body>\n</article>\n");
  // The tags of values of two fields, read out of the fields' order.
  const stream::Log log = stream::ReadEachString<stream::Rec>(
      "<log><b u=\"2\">2</b><a u=\"1\">1</a><rec id=\"1\"/><rec id=\"2\"/></log>",
      [](const stream::Rec&) { return false; });
  EXPECT_EQ(stream::WriteString(log),
            kDecl + "<log>\n  <b u=\"2\">2</b>\n  <a u=\"1\">1</a>\n</log>\n");

  ReadOptions layout;
  layout.keepLayout = true;
  for (const std::string& document :
       {std::string("<article><body><p>one</p><zz a='1'  b=\"2\"><y/></zz></body></article>\n"),
        std::string("<article xmlns:xs=\"urn:example:xs\">\n  <xs:info  xs:kind='k'/>\n"
                    "  stray <!-- c --> text\n</article>\n"),
        // A CR that a reference puts around stray text is white space there too.
        std::string("<article> &#13;stray&#13;<body/></article>\n")}) {
    SCOPED_TRACE(document);
    EXPECT_EQ(article::ReadString(document, layout), article::ReadString(document));
    EXPECT_EQ(article::WriteString(article::ReadString(document, layout)), document);
  }

  const std::string dtd = "<!DOCTYPE article [\n<!ATTLIST tbl border CDATA \"9\">\n]>\n";
  const std::string body = "<article>\n  <body>\n    <tbl ><row>1</row></tbl>\n  </body>\n</article>";
  const std::string given =
      "<article>\n  <body>\n    <tbl border=\"9\"><row>1</row></tbl>\n  </body>\n</article>\n";
  // The tag as written lacks what the DOCTYPE gives it; another encoding
  // drops the DOCTYPE, which then gives nothing.
  EXPECT_EQ(article::WriteString(article::ReadString(kDecl + dtd + body, layout)),
            kDecl + dtd + given);
  EXPECT_EQ(article::WriteString(article::ReadString(
                "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n" + dtd + body, layout)),
            kDecl + given);

  // A start tag that says something else is written in the writer's form.
  const std::string laidOut =
      "<article>\n  <body>\n    <tbl  border='1'><row>1</row></tbl>\n  </body>\n</article>\n";
  article::Article changed = article::ReadString(laidOut, layout);
  changed.body->tbl[0].border = 2;
  EXPECT_EQ(article::WriteString(changed),
            "<article>\n  <body>\n    <tbl border=\"2\"><row>1</row></tbl>\n  </body>\n"
            "</article>\n");
}
