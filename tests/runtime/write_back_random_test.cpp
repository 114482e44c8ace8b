// Random documents over the vocabulary of binding_samples/article.xml, read
// by the binding and written back, against libxml2's own reading of the
// original. Without the layout, both are canonicalized (C14N) once
// comments and instructions are dropped and the white space around the
// elements of element content is trimmed: the README keeps neither without
// the layout. With the layout, the bytes must be equal, for documents that
// avoid what the README lists as not kept (single quotes, references but
// &amp; &lt; &quot;, DOCTYPE, white space inside tags, other encodings).

#include <gtest/gtest.h>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ArticleBinding.h"

namespace {

// Not std::uniform_int_distribution: the same documents with any library.
class Random {
 public:
  // A state of zero would stay zero through every shift and xor. The added 1 keeps seed 0 away
  // from it, which starts at state 1.
  explicit Random(std::uint64_t seed) : state_(seed * 0x9e3779b97f4a7c15ull + 1) {}
  // Gives 0 to n - 1; n must not be 0, as it divides. Each call moves the state on, so adding,
  // removing or reordering a draw anywhere in Generator changes the documents that the seeds stand
  // for.
  unsigned Below(unsigned n) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<unsigned>(state_ % n);
  }
  bool OneIn(unsigned n) { return Below(n) == 0; }
  // The vector must not be empty, and must outlive the returned reference; the lists in Generator
  // are static.
  template <class T>
  const T& Pick(const std::vector<T>& from) { return from[Below(static_cast<unsigned>(from.size()))]; }

 private:
  std::uint64_t state_;
};

// Builds one document by appending to out; Text and AttributeValue return their strings instead,
// so that the caller can look at them or wrap them first. The Random is only referred to and must
// outlive the generator.
struct Generator {
  Random& random;
  bool layout;
  std::string out;

  void Space() {
    static const std::vector<std::string> spaces = {"", "\n", "\n  ", " ", "\n\t\t", "\n\n    "};
    out += random.Pick(spaces);
  }
  // Between elements: white space, comments, instructions.
  void Between() {
    Space();
    if (random.OneIn(5)) out += "<!-- c" + std::to_string(random.Below(9)) + " -->";
    if (random.OneIn(7)) out += "<?pi v" + std::to_string(random.Below(9)) + "?>";
    Space();
  }
  // Joins 0 to 3 pieces, so the result may be empty or white space only. No piece holds "]", so
  // "]]>", which neither text nor CDATA may contain, cannot arise.
  std::string Text() {
    static const std::vector<std::string> pieces = {
        "a", "b c", " ", "&amp;", "&lt;", ">", "\"", "'", "\xc3\xa9", "\xe2\x82\xac", "\t", "x\ny"};
    std::string text;
    for (unsigned n = random.Below(4); n > 0; --n) text += random.Pick(pieces);
    return text;
  }
  // Values stand between double quotes, so that quote comes only as a reference. No piece is a tab
  // or a line break, which a parser would turn into a space.
  std::string AttributeValue() {
    static const std::vector<std::string> pieces = {"v", "1", "&quot;", "&lt;", "&amp;", ">", "'", "\xc3\xa9"};
    std::string value;
    for (unsigned n = random.Below(3); n > 0; --n) value += random.Pick(pieces);
    return value;
  }
  void Value(const std::string& name) {
    // Inside CDATA a piece such as &amp; is five literal characters, not a reference. The " <&" at
    // the end makes sure that characters needing an escape elsewhere occur, and that the section
    // is never empty.
    const std::string text = random.OneIn(4) ? "<![CDATA[" + Text() + " <&]]>" : Text();
    // An empty value comes in both spellings, <p/> and <p></p>, which the run with the layout must
    // tell apart.
    if (text.empty() && random.OneIn(2)) {
      out += "<" + name + "/>";
    } else {
      out += "<" + name + ">" + text + "</" + name + ">";
    }
  }
  // An element outside the vocabulary. Callers pass depth 0 and it recurses while depth is below
  // 2, so at most three of them nest. Each prefix is declared on its own tag; an unprefixed child
  // of "d" falls into urn:d.
  void Unknown(int depth) {
    static const std::vector<std::string> names = {"ext", "u:ext", "m:extra", "d"};
    std::string name = random.Pick(names);
    out += "<" + name;
    if (name == "u:ext") out += " xmlns:u=\"urn:u\"";
    if (name == "d") out += " xmlns=\"urn:d\"";
    if (name == "m:extra") out += " xmlns:m=\"urn:example:meta\"";
    if (random.OneIn(2)) out += " a=\"" + AttributeValue() + "\"";
    if (random.OneIn(3)) {
      out += "/>";
      return;
    }
    out += ">";
    for (unsigned n = random.Below(3); n > 0; --n) {
      if (random.OneIn(2)) out += Text();
      if (depth < 2 && random.OneIn(2)) Unknown(depth + 1);
      if (random.OneIn(4)) out += "<!-- in -->";
    }
    out += "</" + name + ">";
  }
  // At most one per start tag: a second call could draw the same prefix again, and a repeated
  // attribute is not well-formed. The canonical form used here keeps declarations that nothing
  // uses, so losing one shows in both runs.
  void UnusedDeclaration() {
    if (random.OneIn(4)) out += " xmlns:z" + std::to_string(random.Below(3)) + "=\"urn:z\"";
  }
  void UnknownAttribute() {
    if (random.OneIn(4)) out += " other=\"" + AttributeValue() + "\"";
    if (random.OneIn(5)) out += " xmlns:q=\"urn:q\" q:at=\"" + AttributeValue() + "\"";
  }
  void Table() {
    out += "<tbl";
    UnusedDeclaration();
    if (random.OneIn(2)) out += " border=\"" + std::to_string(random.Below(100)) + "\"";
    UnknownAttribute();
    // Drawn before the tag is closed, because only a table without rows may take the short form.
    // The other empty tables still get what Between adds.
    const unsigned rows = random.Below(3);
    if (rows == 0 && random.OneIn(2)) {
      out += "/>";
      return;
    }
    out += ">";
    for (unsigned n = rows; n > 0; --n) {
      Between();
      out += "<row>" + std::to_string(random.Below(1000)) + "</row>";
      if (random.OneIn(6)) {
        Between();
        Unknown(0);
      }
    }
    Between();
    out += "</tbl>";
  }
  void Body() {
    out += "<body";
    UnusedDeclaration();
    out += ">";
    // Allows one note per body. When case 4 comes up again, only the output of Between is added.
    bool note = false;
    for (unsigned n = random.Below(7); n > 0; --n) {
      Between();
      switch (random.Below(6)) {
        case 0: case 1: Value("p"); break;
        case 2: case 3: Table(); break;
        case 4:
          if (!note) {
            note = true;
            out += "<note>" + Text() + "<b>" + Text() + "</b>" + Text() + "</note>";
          }
          break;
        default:
          if (random.OneIn(3)) {
            // Text directly in the body, where elements are expected. The fixed word keeps it from
            // being white space only.
            out += "stray" + Text();
          } else {
            Unknown(0);
          }
      }
    }
    Between();
    out += "</body>";
  }
  // The xs namespace by a prefix of the root, one of its own, or by default.
  void Info(const std::string& rootXs) {
    std::string prefix = rootXs;
    std::string declarations;
    switch (random.Below(3)) {
      case 0: break;
      // The prefix may be the one that the root already uses; declaring it again with the same URI
      // is allowed.
      case 1: prefix = random.OneIn(2) ? "xsd" : "xs"; declarations += " xmlns:" + prefix + "=\"urn:example:xs\""; break;
      default: prefix = ""; declarations += " xmlns=\"urn:example:xs\""; break;
    }
    // Writes no info when neither a prefix here nor one of the root names the namespace. A default
    // declaration would serve the element but not its kind attribute, as an attribute without a
    // prefix is in no namespace.
    if (prefix.empty() && rootXs.empty()) return;  // no prefix for the attribute
    const std::string name = prefix.empty() ? "info" : prefix + ":info";
    out += "<" + name + declarations;
    if (random.OneIn(2)) out += " id=\"" + std::to_string(random.Below(50)) + "\"";
    // With an empty prefix the element uses the default namespace, and rootXs is not empty, or the
    // check above would have returned.
    const std::string attributePrefix = prefix.empty() ? rootXs : prefix;
    if (random.OneIn(2)) out += " " + attributePrefix + ":kind=\"" + AttributeValue() + "\"";
    UnknownAttribute();
    if (random.OneIn(3)) {
      out += "/>";
      return;
    }
    out += ">";
    Between();
    if (random.OneIn(2)) {
      // The same element in two spellings: by the root's m prefix, or by a default declaration of
      // its own.
      if (random.OneIn(2)) {
        out += "<m:author>" + Text() + "</m:author>";
      } else {
        out += "<author xmlns=\"urn:example:meta\">" + Text() + "</author>";
      }
      Between();
    }
    out += "</" + name + ">";
  }
  // Appends to out without clearing it, so a generator serves for one document.
  std::string Document() {
    // Comes before the comment and the instruction, since an XML declaration may stand only at the
    // very start.
    if (random.OneIn(2)) out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    if (random.OneIn(4)) out += "<!-- top -->\n";
    if (random.OneIn(5)) out += "<?top x?>\n";
    // The root always declares m; xs by a random prefix, or not at all.
    static const std::vector<std::string> xsPrefixes = {"xs", "x", "xsd", ""};
    const std::string rootXs = random.Pick(xsPrefixes);
    out += "<article xmlns:m=\"urn:example:meta\"";
    if (!rootXs.empty()) out += " xmlns:" + rootXs + "=\"urn:example:xs\"";
    UnusedDeclaration();
    out += ">";
    // Body is written once in either case: before info for 0 and 2, after it for 1.
    unsigned order = random.Below(3);
    if (order != 1) { Between(); Body(); }
    if (random.OneIn(5)) { Between(); Unknown(0); }
    if (random.OneIn(2)) { Between(); Info(rootXs); }
    if (order == 1) { Between(); Body(); }
    Between();
    out += "</article>\n";
    if (random.OneIn(4)) out += "<!-- end -->\n";
    return out;
  }
};

using Doc = std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)>;

// Drops comments and instructions, joins the texts they parted and trims
// the white space around the children of element content.
void Normalize(xmlNode* parent) {
  for (xmlNode* child = parent->children; child;) {
    // Taken first, because child may be freed below.
    xmlNode* next = child->next;
    if (child->type == XML_COMMENT_NODE || child->type == XML_PI_NODE) {
      xmlUnlinkNode(child);
      xmlFreeNode(child);
    } else if (child->type == XML_CDATA_SECTION_NODE) {
      // As a text node it can be joined with its neighbours in the last loop, which looks at text
      // nodes only. xmlReplaceNode just unlinks the old node, so it is freed here.
      xmlNode* text = xmlNewText(child->content);
      xmlReplaceNode(child, text);
      xmlFreeNode(child);
    }
    child = next;
  }
  // A struct of the binding holds no text of white space only, even
  // without child elements.
  const std::string local = reinterpret_cast<const char*>(parent->name);
  const std::string uri = parent->ns ? reinterpret_cast<const char*>(parent->ns->href) : "";
  // These four are trimmed even without child elements, so a tbl holding only a line break becomes
  // empty. Any other element is trimmed only if it has an element child: a p keeps its outer
  // spaces, a note does not.
  bool elements = (uri.empty() && (local == "article" || local == "body" || local == "tbl")) ||
                  (uri == "urn:example:xs" && local == "info");
  for (xmlNode* child = parent->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE) elements = true;
  }
  for (xmlNode* child = parent->children; child;) {
    xmlNode* next = child->next;
    if (child->type == XML_TEXT_NODE) {
      std::string text = reinterpret_cast<const char*>(child->content);
      // Joined before trimming, since spaces next to a dropped comment are inside the text: "a "
      // and " b" must give "a  b". Here next moves on before the joined node is freed.
      while (next && next->type == XML_TEXT_NODE) {
        text += reinterpret_cast<const char*>(next->content);
        xmlNode* gone = next;
        next = next->next;
        xmlUnlinkNode(gone);
        xmlFreeNode(gone);
      }
      if (elements) {
        // For "\n  x\ny " first is 3 and the last kept index 5, so substr(3, 3) gives "x\ny". Text
        // of white space only becomes "", and its node is removed below.
        const auto first = text.find_first_not_of(" \t\r\n");
        text = first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
      }
      if (text.empty()) {
        xmlUnlinkNode(child);
        xmlFreeNode(child);
      } else {
        xmlNodeSetContentLen(child, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
      }
    } else if (child->type == XML_ELEMENT_NODE) {
      Normalize(child);
    }
    child = next;
  }
}

// libxml2's canonical form of the document, or "" where it does not read.
std::string Canonical(const std::string& xml) {
  Doc doc(xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET),
          xmlFreeDoc);
  if (!doc) return "";
  // Comments and instructions beside the root are children of the document, which Normalize,
  // starting at the root, does not reach.
  for (xmlNode* child = doc->children; child;) {
    xmlNode* next = child->next;
    if (child->type == XML_COMMENT_NODE || child->type == XML_PI_NODE) {
      xmlUnlinkNode(child);
      xmlFreeNode(child);
    }
    child = next;
  }
  Normalize(xmlDocGetRootElement(doc.get()));
  xmlChar* text = nullptr;
  // Inclusive C14N of the whole document: attribute order and <p/> against <p></p> make no
  // difference, but unused namespace declarations do. A negative size means failure and gives "",
  // as for a document that does not read.
  const int size = xmlC14NDocDumpMemory(doc.get(), nullptr, XML_C14N_1_0, nullptr, 0, &text);
  std::string canonical = size >= 0 ? std::string(reinterpret_cast<const char*>(text), size) : "";
  xmlFree(text);
  return canonical;
}

struct Failure {
  std::uint64_t seed = 0;
  std::string document;
  std::string what;
};

// Tries count seeds from firstSeed on and goes on after a failure, so that the smallest failing
// document can be reported instead of the first.
void RunRandom(bool layout, std::uint64_t firstSeed, unsigned count) {
  tessaform::ReadOptions options;
  options.keepLayout = layout;
  Failure smallest;
  unsigned failures = 0;
  for (std::uint64_t seed = firstSeed; seed < firstSeed + count; ++seed) {
    // A new Random for each seed, so one seed gives its document again without the ones before it.
    Random random(seed);
    Generator generator{random, layout, {}};
    const std::string document = generator.Document();
    const std::string expected = layout ? document : Canonical(document);
    // Stops the run, as there is nothing to compare with. Only the run without the layout can get
    // here, since a generated document is never empty.
    ASSERT_FALSE(expected.empty()) << "libxml2 does not read seed " << seed << ":\n" << document;
    std::string what;
    // An exception from reading or writing counts as a failure of this seed and does not end the
    // run.
    try {
      const article::Article read = article::ReadString(document, options);
      const std::string written = article::WriteString(read);
      const std::string got = layout ? written : Canonical(written);
      if (got != expected) {
        what = "expected:\n" + expected + "\nwritten:\n" + written + "\ngot:\n" + got;
      } else if (!(article::ReadString(written, options) == read)) {
        what = "written, it reads as another document:\n" + written;
      }
    } catch (const std::exception& error) {
      what = error.what();
    }
    if (what.empty()) continue;
    ++failures;
    // An empty document means that no failure is stored yet. Of two equally long ones the earlier
    // seed stays.
    if (smallest.document.empty() || document.size() < smallest.document.size())
      smallest = {seed, document, what};
  }
  EXPECT_EQ(failures, 0u) << "smallest failing document, seed " << smallest.seed << ":\n"
                          << smallest.document << "\n" << smallest.what;
}

TEST(WriteBackRandomTest, WithoutTheLayoutMeansWhatLibxml2Reads) { RunRandom(false, 1, 3000); }

// Uses seeds 100000 to 102999, apart from the 1 to 3000 above, so the two runs do not repeat each
// other's documents.
TEST(WriteBackRandomTest, WithTheLayoutIsTheSameText) { RunRandom(true, 100000, 3000); }

}  // namespace
