/*
 * Feeds small documents to StreamText and StreamFile with two hand-written sets of libxml2 SAX
 * callbacks, and checks the events delivered, the return value and the StreamFailure filled in.
 * The plain recorder finds its log through the parser's _private pointer, which carries the user
 * argument. The bounded reader goes through SaxEvents::Deliver instead, so its callbacks may
 * throw, and the test collects the exception with RethrowStop once the parse has returned. Tests
 * on limits and on lines inside entities run the same document both from memory and from a file.
 */
#include "platform/xml_stream.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>

#include "platform/sax_events.h"
#include "support/test_support.h"

namespace {

// Writes the events it gets as a line of text each; text that libxml2 hands
// over in pieces is one line.
struct Events {
  std::string log;
  // True while the last logged event is a piece of character data, so that the next piece extends
  // that line; each other callback resets it.
  bool inText = false;
  int stopAfter = -1;  // elements to start before stopping the parser
};

// The cast from void* adjusts nothing, so the user pointer given to the stream call must be
// exactly an Events*.
Events& Of(void* context) {
  return *static_cast<Events*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

// SAX text comes with a length and no terminating NUL, hence the explicit length.
std::string Text(const xmlChar* text, int length) {
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}

// Value initialisation leaves null each callback that is not set here. The lambdas must stay free
// of captures to convert to C function pointers.
xmlSAXHandler Recorder() {
  xmlSAXHandler content{};
  content.startElementNs = [](void* context, const xmlChar* name, const xmlChar*,
                              const xmlChar* uri, int, const xmlChar**, int attributes, int,
                              const xmlChar**) {
    Events& events = Of(context);
    events.inText = false;
    events.log += "<" + std::string(reinterpret_cast<const char*>(name));
    // A null uri means the element is in no namespace; the braces are then left out.
    if (uri) events.log += " {" + std::string(reinterpret_cast<const char*>(uri)) + "}";
    // Namespace declarations come in a separate count, so "<r xmlns='urn:r' a='1'>" logs 1 and not
    // 2.
    events.log += " " + std::to_string(attributes) + "\n";
    // The element is logged before the stop. With stopAfter 1, the first start finds 1 and leaves
    // 0, and the second finds 0 and stops the parser; a negative value never stops it.
    if (events.stopAfter >= 0 && events.stopAfter-- == 0)
      xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
  };
  content.endElementNs = [](void* context, const xmlChar* name, const xmlChar*, const xmlChar*) {
    Of(context).inText = false;
    Of(context).log += ">" + std::string(reinterpret_cast<const char*>(name)) + "\n";
  };
  content.characters = [](void* context, const xmlChar* text, int length) {
    Events& events = Of(context);
    // Drops the closing quote and newline of the previous piece, so "'x'" followed by "&" becomes
    // "'x&'" on one line.
    if (events.inText) events.log.resize(events.log.size() - 2);
    events.log += (events.inText ? "" : "'") + Text(text, length) + "'\n";
    events.inText = true;
  };
  content.cdataBlock = [](void* context, const xmlChar* text, int length) {
    Of(context).inText = false;
    Of(context).log += "[" + Text(text, length) + "]\n";
  };
  return content;
}

std::string Joined(const std::string& log) {
  std::string joined;
  // The newline that ends the last event is turned too, so expected strings end in '|'.
  for (char c : log) joined += c == '\n' ? '|' : c;
  return joined;
}

TEST(XmlStreamTest, ReportsContentWithEntitiesExpanded) {
  Events events;
  StreamFailure failure;
  const xmlSAXHandler content = Recorder();
  ASSERT_TRUE(
      StreamText("<!DOCTYPE r [<!ENTITY e 'x&#38;amp;y'>]>"
                 "<r xmlns='urn:r' a='1'><b>&e;</b><![CDATA[<c>]]></r>",
                 content, &events, failure));
  // The character reference &#38; is replaced when the entity is declared, which makes its value
  // "x&amp;y"; parsing that at the reference gives "x&y". The b element inherits the default
  // namespace of r.
  EXPECT_EQ(Joined(events.log), "<r {urn:r} 1|<b {urn:r} 0|'x&y'|>b|[<c>]|>r|");
}

TEST(XmlStreamTest, TellsWhereADocumentIsNotWellFormed) {
  Events events;
  StreamFailure failure;
  const xmlSAXHandler content = Recorder();
  EXPECT_FALSE(StreamText("<r>\n<a>\n</b></r>", content, &events, failure));
  EXPECT_EQ(failure.line, 3);
  EXPECT_GT(failure.column, 0);
  EXPECT_NE(failure.message.find("mismatch"), std::string::npos) << failure.message;
}

TEST(XmlStreamTest, NeverReadsAnExternalEntity) {
  TempDir dir;
  const std::string secret = dir.Write("secret.txt", "SECRET");
  const std::string sample =
      dir.Write("sample.xml", "<!DOCTYPE r [<!ENTITY e SYSTEM '" + secret + "'>]><r>&e;</r>");
  OpenWatch watch({secret});
  Events events;
  StreamFailure failure;
  const xmlSAXHandler content = Recorder();
  // The result is deliberately not checked: the test holds whether the reference counts as an
  // error or is passed over, as long as the file stays unopened and its text is absent.
  StreamFile(sample, content, &events, failure);
  EXPECT_EQ(watch.Opened(), std::vector<std::string>{});
  EXPECT_EQ(events.log.find("SECRET"), std::string::npos);
}

TEST(XmlStreamTest, EndsWithoutAMessageWhereACallbackStops) {
  Events events;
  events.stopAfter = 1;
  StreamFailure failure;
  const xmlSAXHandler content = Recorder();
  EXPECT_FALSE(StreamText("<r><a/><b/></r>", content, &events, failure));
  EXPECT_EQ(Joined(events.log), "<r 0|<a 0|");
  // A false return with an empty message is how a stop by a callback differs from a malformed
  // document.
  EXPECT_EQ(failure.message, "");
}

TEST(XmlStreamTest, TellsOfAMissingFile) {
  Events events;
  StreamFailure failure;
  const xmlSAXHandler content = Recorder();
  EXPECT_FALSE(StreamFile("/nonexistent/sample.xml", content, &events, failure));
  EXPECT_EQ(failure.line, 0);
  EXPECT_EQ(failure.message, "No such file or directory");
}

TEST(XmlStreamTest, TellsThatADirectoryIsOne) {
  TempDir dir;
  Events events;
  StreamFailure failure;
  const xmlSAXHandler content = Recorder();
  EXPECT_FALSE(StreamFile(dir.path(), content, &events, failure));
  EXPECT_EQ(failure.line, 0);
  EXPECT_EQ(failure.message, std::strerror(EISDIR));
  EXPECT_EQ(events.log, "");
}

// Each way in: the text itself, and a file of it.
using StreamOf = std::function<bool(const std::string& xml, const xmlSAXHandler& content,
                                    void* user, StreamFailure& failure)>;

// The file variant keeps a reference to dir, so the directory must outlive the returned list.
std::vector<std::pair<const char*, StreamOf>> StreamPaths(const TempDir& dir) {
  return {{"text",
           [](const std::string& xml, const xmlSAXHandler& content, void* user,
              StreamFailure& failure) { return StreamText(xml, content, user, failure); }},
          {"file", [&dir](const std::string& xml, const xmlSAXHandler& content, void* user,
                          StreamFailure& failure) {
             return StreamFile(dir.Write("doc.xml", xml), content, user, failure);
           }}};
}

// An entity's text has lines of its own, counted from the declaration; the
// reference's line is counted in the document.
TEST(XmlStreamTest, TellsAnErrorInsideAnEntityAtItsReference) {
  const struct {
    std::string xml;
    int line;
  } cases[] = {
      {"<!DOCTYPE r [<!ENTITY e \"<b>x</c>\">]><r>\n\n  &e;</r>", 3},
      {"<!DOCTYPE r [<!ENTITY e \"\n\n\n\n\n<b>x</c>\">]><r>\n\n  &e;</r>", 8},
      {"<!DOCTYPE r [<!ENTITY e \"\n<b>&f;</b>\"><!ENTITY f \"\n\n<c>\">]><r>\n\n  &e;</r>", 6},
  };
  TempDir dir;
  for (const auto& [way, stream] : StreamPaths(dir)) {
    for (const auto& c : cases) {
      Events events;
      StreamFailure failure;
      EXPECT_FALSE(stream(c.xml, Recorder(), &events, failure));
      EXPECT_EQ(failure.line, c.line) << way << ": " << c.xml;
      // In "  &e;" the ampersand is at column 3 and column 6 is just past the semicolon, so a
      // position anywhere along the reference passes.
      EXPECT_GE(failure.column, 3) << way << ": " << c.xml;
      EXPECT_LE(failure.column, 6) << way << ": " << c.xml;
    }
  }
}

// libxml2 keeps an attribute value to 10,000,000 bytes, also where entities
// make it; past that the read fails with that figure, never as a lack of
// memory. Written out, libxml2 2.9 refuses a start tag of that size already.
TEST(XmlStreamTest, TellsAnAttributePastLibxml2sBoundWithTheBound) {
  const std::string entity(1000000, 'x');
  const auto fromEntities = [&](std::size_t length) {
    // Five references give 5,000,000 bytes and the padding the rest, so length must be at least
    // 5,000,000.
    return "<!DOCTYPE r [<!ENTITY e '" + entity + "'>]><r a='" + std::string(length - 5000000, 'y') +
           "&e;&e;&e;&e;&e;'/>";
  };
  TempDir dir;
  for (const auto& [way, stream] : StreamPaths(dir)) {
    Events events;
    StreamFailure failure;
    EXPECT_TRUE(stream(fromEntities(10000000), Recorder(), &events, failure)) << failure.message;
    for (const std::string& xml :
         {fromEntities(10000001), "<r a='" + std::string(10000001, 'y') + "'/>"}) {
      StreamFailure over;
      EXPECT_FALSE(stream(xml, Recorder(), &events, over)) << way;
      EXPECT_NE(over.message.find("longer than 10000000 bytes"), std::string::npos)
          << way << ": " << over.message;
    }
  }
}

// A reader of SaxEvents that keeps the text of each element, bounded, and
// can be told to fail at a text.
struct BoundedText : SaxEvents {
  // Holds what was read since the last start tag; end tags do not clear it, so a test can still
  // measure it after the parse.
  std::string text;
  std::string failAt;  // a text that makes the callback throw
  int elementsAfterFailure = 0;
  bool failed = false;
};

xmlSAXHandler BoundedTextHandler() {
  xmlSAXHandler content{};
  content.startElementNs = [](void* context, const xmlChar*, const xmlChar*, const xmlChar*, int,
                              const xmlChar**, int, int, const xmlChar**) {
    // An exception must not unwind through libxml2's C frames, so the work runs inside Deliver and
    // a throw resurfaces in RethrowStop.
    SaxEvents::Deliver<BoundedText>(context, [](BoundedText& reader, xmlParserCtxtPtr) {
      if (reader.failed) ++reader.elementsAfterFailure;
      reader.text.clear();
    });
  };
  content.characters = [](void* context, const xmlChar* text, int length) {
    SaxEvents::Deliver<BoundedText>(context, [&](BoundedText& reader, xmlParserCtxtPtr parser) {
      reader.CountEntityOutput(parser, static_cast<std::size_t>(length));
      reader.text.append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
      // Takes the accumulated size, not the piece's length, since many short pieces can pass the
      // bound together.
      reader.BoundText(reader.text.size());
      if (!reader.failAt.empty() && reader.text == reader.failAt) {
        reader.failed = true;
        throw std::runtime_error("failed at " + reader.failAt);
      }
    });
  };
  // CDATA goes through the same callback and so adds to the same text.
  content.cdataBlock = content.characters;
  return content;
}

// A text is counted whole, from every piece that libxml2 hands over: of its
// buffers, of CDATA sections and of entities.
TEST(SaxEventsTest, BoundsATextAtLibxml2sLength) {
  const std::string entity(1000000, 'x');
  const auto document = [&](std::size_t length) {
    return "<!DOCTYPE r [<!ENTITY e '" + entity + "'>]><r><a/>\n<t>" +
           std::string(length - 1000001, 'y') + "<![CDATA[z]]>&e;</t></r>";
  };
  TempDir dir;
  for (const auto& [way, stream] : StreamPaths(dir)) {
    BoundedText whole;
    StreamFailure failure;
    EXPECT_TRUE(stream(document(10000000), BoundedTextHandler(), &whole, failure)) << way;
    EXPECT_NO_THROW(whole.RethrowStop());
    EXPECT_EQ(whole.text.size(), 10000000u) << way;

    BoundedText over;
    EXPECT_FALSE(stream(document(10000001), BoundedTextHandler(), &over, failure)) << way;
    try {
      over.RethrowStop();
      ADD_FAILURE() << way << ": no limit passed";
    } catch (const LimitPassed& limit) {
      EXPECT_EQ(limit.where.line, 2) << way;
      EXPECT_EQ(limit.message, "a text is longer than 10000000 bytes, libxml2's bound");
    }
  }
}

// The first failure stops the document's parser, also when it is thrown
// while an entity's text is read, and comes back after the parse.
TEST(SaxEventsTest, KeepsTheFirstFailureAndReadsNoFurther) {
  // In the second document <b> follows the failure inside the entity and <c/> follows it outside,
  // so a count of zero shows that both the entity's text and the document around it were
  // abandoned.
  const std::string documents[] = {
      "<r><a>stop</a><b>again</b><c/></r>",
      "<!DOCTYPE r [<!ENTITY e '<a>stop</a><b>again</b>'>]><r>&e;<c/></r>",
  };
  for (const std::string& xml : documents) {
    BoundedText reader;
    reader.failAt = "stop";
    StreamFailure failure;
    EXPECT_FALSE(StreamText(xml, BoundedTextHandler(), &reader, failure)) << xml;
    EXPECT_EQ(reader.elementsAfterFailure, 0) << xml;
    EXPECT_EQ(failure.message, "") << xml;
    try {
      reader.RethrowStop();
      ADD_FAILURE() << xml << ": nothing kept";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "failed at stop");
    }
  }
}

}  // namespace
