/*
 * Checks the streaming XML parser by turning its SAX callbacks into a text log. StreamText and
 * StreamFile get the handler from Recorder and an Events object, which the callbacks reach through
 * the parser context; tests then search the log or compare it with line ends shown as bars. A run
 * that fails or is stopped returns false, and StreamFailure tells the two apart.
 */
#include "platform/xml_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "support/test_support.h"

namespace {

// Writes the events it gets as a line of text each; text that libxml2 hands
// over in pieces is one line.
struct Events {
  std::string log;
  // True while the last event was text, so that the next piece joins it; element and CDATA events
  // clear it.
  bool inText = false;
  int stopAfter = -1;  // elements to start before stopping the parser
};

Events& Of(void* context) {
  return *static_cast<Events*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

std::string Text(const xmlChar* text, int length) {
  return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}

xmlSAXHandler Recorder() {
  xmlSAXHandler content{};
  content.startElementNs = [](void* context, const xmlChar* name, const xmlChar*,
                              const xmlChar* uri, int, const xmlChar**, int attributes, int,
                              const xmlChar**) {
    Events& events = Of(context);
    events.inText = false;
    events.log += "<" + std::string(reinterpret_cast<const char*>(name));
    if (uri) events.log += " {" + std::string(reinterpret_cast<const char*>(uri)) + "}";
    events.log += " " + std::to_string(attributes) + "\n";
    // The count is tested before it drops: starting from 1, r lowers it to 0 and a, the second
    // element, stops the parser. A negative count never does.
    if (events.stopAfter >= 0 && events.stopAfter-- == 0)
      xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
  };
  content.endElementNs = [](void* context, const xmlChar* name, const xmlChar*, const xmlChar*) {
    Of(context).inText = false;
    Of(context).log += ">" + std::string(reinterpret_cast<const char*>(name)) + "\n";
  };
  content.characters = [](void* context, const xmlChar* text, int length) {
    Events& events = Of(context);
    // Takes back the closing quote and line end of the previous piece, so that x followed by y is
    // logged as 'xy'.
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
  for (char c : log) joined += c == '\n' ? '|' : c;
  return joined;
}

TEST(XmlStreamTest, ReportsContentWithEntitiesExpanded) {
  Events events;
  StreamFailure failure;
  const xmlSAXHandler content = Recorder();
  // The entity is decoded twice: its declaration turns the character reference into an ampersand,
  // which completes an amp reference, and using the entity turns that into a plain ampersand.
  ASSERT_TRUE(
      StreamText("<!DOCTYPE r [<!ENTITY e 'x&#38;amp;y'>]>"
                 "<r xmlns='urn:r' a='1'><b>&e;</b><![CDATA[<c>]]></r>",
                 content, &events, failure));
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
  // The result is not checked, since the parse may end either way; what counts is that the file
  // stays unopened and its text unlogged.
  StreamFile(sample, content, &events, failure);
  EXPECT_EQ(watch.Opened(), std::vector<std::string>{});
  EXPECT_EQ(events.log.find("SECRET"), std::string::npos);
}

TEST(XmlStreamTest, EndsWithoutAMessageWhereACallbackStops) {
  Events events;
  events.stopAfter = 1;
  StreamFailure failure;
  const xmlSAXHandler content = Recorder();
  // A stop returns false as an error does; the empty message tells them apart.
  EXPECT_FALSE(StreamText("<r><a/><b/></r>", content, &events, failure));
  EXPECT_EQ(Joined(events.log), "<r 0|<a 0|");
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

}  // namespace
