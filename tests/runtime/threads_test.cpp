// Eight threads, each loading and reading its own documents through its own
// objects of the parser generated from examples/config.xml, all at once. Run
// under ThreadSanitizer by the test script.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "ConfigParser.h"
#include "support/test_support.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 50;

// Thread `t`'s document, whose values all name the thread.
std::string Document(int t) {
  const std::string tag = std::to_string(t);
  return "<config><name>name " + tag + "</name><version>" + tag + ".0</version><items>" +
         "<item><id>" + tag + "a</id><label>first of " + tag + "</label></item>" + "<item><id>" +
         tag + "b</id><label>second of " + tag + "</label></item>" + "</items></config>";
}

// What the parser reads from thread `t`'s document, in one line.
std::string Read(const std::string& path) {
  CConfigParser parser(path.c_str());
  if (!parser.Parse()) return "parse failed";
  std::string values = parser.GetXMLValueByType(CConfigParser::Name) + "|" +
                       parser.GetXMLValueByType(CConfigParser::Version);
  for (const Item& item : parser.GetItem()) values += "|" + item.id + "=" + item.label;
  return values;
}

std::string Expected(int t) {
  const std::string tag = std::to_string(t);
  return "name " + tag + "|" + tag + ".0|" + tag + "a=first of " + tag + "|" + tag +
         "b=second of " + tag;
}

TEST(ThreadTest, EightThreadsReadTheirOwnDocumentsAtOnce) {
  TempDir dir;
  std::vector<std::string> paths;
  for (int t = 0; t < kThreads; ++t)
    paths.push_back(dir.Write("config" + std::to_string(t) + ".xml", Document(t)));
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        if (Read(paths[t]) != Expected(t)) ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
  EXPECT_EQ(Read(paths[0]), Expected(0));
  EXPECT_EQ(LiveComObjects(), 0);
}

// One document read by all threads at once: the first XPath query makes
// libxml2's tree of it, once, whichever thread asks first.
TEST(ThreadTest, EightThreadsQueryOneDocumentAtOnce) {
  void* created = nullptr;
  ASSERT_EQ(CreateFreeThreadedDomDocument(IXMLDOMDocument2::iid, &created), S_OK);
  IXMLDOMDocument2Ptr document = IXMLDOMDocument2Ptr::Adopt(static_cast<IXMLDOMDocument2*>(created));
  std::string xml = "<config>";
  for (int t = 0; t < kThreads; ++t) xml += "<item n='" + std::to_string(t) + "'>v" + std::to_string(t) + "</item>";
  ASSERT_TRUE(document->loadXML(xml + "</config>"));
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const std::string expected = "v" + std::to_string(t);
      for (int round = 0; round < kRounds; ++round) {
        const IXMLDOMNodePtr byXPath =
            document->selectSingleNode("//item[@n='" + std::to_string(t) + "']");
        const IXMLDOMNodeListPtr byName = document->selectNodes("/config/item");
        if (!byXPath || std::string(byXPath->Gettext()) != expected ||
            std::string(byName->item[t]->Gettext()) != expected)
          ++mismatches[t];
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
  document = nullptr;
  EXPECT_EQ(LiveComObjects(), 0);
}

}  // namespace
