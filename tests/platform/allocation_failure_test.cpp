// libxml2's allocations fail one at a time, the first, then the second, and
// so on, while a small sample loads through OpenXmlDocument and its DOM is
// read. A lack of memory must come out as the DOM's E_OUTOFMEMORY, which the
// run reports as "Unexpected error !", or not at all: no other message, no
// crash, no leak. In a binary of its own, as libxml2 takes its allocator
// once, before it starts.

#include <gtest/gtest.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlmemory.h>

#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "intake/document_loader.h"
#include "support/test_support.h"

namespace {

// The allocator's state: from which allocation on it fails, and what it has
// handed out while armed.
struct AllocatorState {
  bool armed = false;
  long failFrom = 0;   // the first allocation that fails, counted from 1
  long failUntil = 0;  // the first that succeeds again after it
  long count = 0;
  long failures = 0;
  std::unordered_set<void*> live;
};

AllocatorState g_allocator;

bool FailsNow() {
  if (!g_allocator.armed) return false;
  ++g_allocator.count;
  const bool fails =
      g_allocator.count >= g_allocator.failFrom && g_allocator.count < g_allocator.failUntil;
  if (fails) ++g_allocator.failures;
  return fails;
}

void* Noted(void* block) {
  if (block && g_allocator.armed) g_allocator.live.insert(block);
  return block;
}

void* Allocate(std::size_t size) { return FailsNow() ? nullptr : Noted(std::malloc(size)); }

void* Reallocate(void* block, std::size_t size) {
  if (FailsNow()) return nullptr;
  const bool noted = g_allocator.live.erase(block) != 0;
  void* moved = std::realloc(block, size);
  if (moved && noted) g_allocator.live.insert(moved);
  return moved;
}

char* Duplicate(const char* text) {
  return FailsNow() ? nullptr : static_cast<char*>(Noted(strdup(text)));
}

void Release(void* block) {
  g_allocator.live.erase(block);
  std::free(block);
}

const bool g_installed = xmlMemSetup(Release, Allocate, Reallocate, Duplicate) == 0;

// Indentation, a CDATA section and a comment take the loader's own
// callbacks. Left out, as libxml2 2.9 itself mishandles them out of memory:
// XPath, which crashes, and a reference to an entity, whose text it leaks.
// The reads keep to paths of names and to the tree, which need no libxml2.
const char kSample[] =
    "<config>\n  <owner>Ann</owner>\n  <!-- items -->\n  <items>\n"
    "    <item><id>1</id><label><![CDATA[<first>]]></label></item>\n"
    "    <item><id>2</id><label>second</label></item>\n  </items>\n</config>\n";
const char kValues[] = "config owner=Ann #comment items id=1 label=<first> id=2 label=second";
const char kOutOfMemory[] = "E_OUTOFMEMORY";

std::string Text(const IXMLDOMNodePtr& node, const char* query) {
  return std::string(node->selectSingleNode(query)->Gettext());
}

std::string ReadValues(const IXMLDOMDocument2Ptr& document) {
  const IXMLDOMElementPtr root = document->GetdocumentElement();
  std::string values = root->GetnodeName();
  values += " owner=" + Text(document, "/config/owner");
  const IXMLDOMNodePtr comment = root->GetfirstChild()->GetnextSibling();
  values += " " + std::string(comment->GetnodeName()) + " " +
            std::string(comment->GetnextSibling()->GetnodeName());
  const IXMLDOMNodeListPtr items = document->selectNodes("/config/items/item");
  for (long i = 0; i < items->length; ++i) {
    const IXMLDOMNodePtr item = items->item[i];
    values += " id=" + Text(item, "id") + " label=" + Text(item, "label");
  }
  return values;
}

// The values read, or what went wrong instead.
std::string LoadAndRead(const std::string& path) {
  try {
    IXMLDOMDocument2Ptr document;
    OpenXmlDocument(path.c_str(), document);
    return ReadValues(document);
  } catch (const char* message) {
    return std::string("message ") + message;
  } catch (const _com_error& error) {
    return error.Error() == E_OUTOFMEMORY ? kOutOfMemory
                                          : "_com_error " + std::to_string(error.Error());
  } catch (const std::exception& error) {
    return std::string("exception ") + error.what();
  }
}

struct FailureCase {
  const char* name;
  long failing;  // how many allocations fail in a row
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class AllocationFailureTest : public testing::TestWithParam<FailureCase> {
 protected:
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }

  // Loads and reads with allocations from `failFrom` on failing; returns
  // the outcome, whether any allocation failed and what reached standard
  // error.
  std::string RunFailing(long failFrom, bool& failed, std::string& printed) {
    g_allocator.armed = true;
    g_allocator.failFrom = failFrom;
    g_allocator.failUntil = failFrom + GetParam().failing;
    g_allocator.count = 0;
    g_allocator.failures = 0;
    testing::internal::CaptureStderr();
    std::string outcome = LoadAndRead(sample_);
    printed = testing::internal::GetCapturedStderr();
    // libxml2 keeps a copy of the last error for the process.
    xmlResetLastError();
    g_allocator.armed = false;
    failed = g_allocator.failures > 0;
    return outcome;
  }

  TempDir dir_;
  const std::string sample_ = dir_.Write("config.xml", kSample);
};

TEST_P(AllocationFailureTest, ReportsLackOfMemoryOrReadsEveryValue) {
  ASSERT_TRUE(g_installed);
  ASSERT_EQ(LoadAndRead(sample_), kValues) << "a first load, which starts libxml2";
  bool failed = true;
  long failFrom = 1;
  for (; failed; ++failFrom) {
    std::string printed;
    const std::string outcome = RunFailing(failFrom, failed, printed);
    EXPECT_EQ(printed, "") << "with allocation " << failFrom << " failing";
    if (!failed || outcome != kOutOfMemory) {
      EXPECT_EQ(outcome, kValues) << "with allocation " << failFrom << " failing";
    }
    EXPECT_EQ(LiveComObjects(), 0) << "with allocation " << failFrom << " failing";
    EXPECT_EQ(g_allocator.live.size(), 0u)
        << "blocks left with allocation " << failFrom << " failing";
    g_allocator.live.clear();
  }
  EXPECT_GT(failFrom, 20) << "the load made too few allocations to test anything";
}

INSTANTIATE_TEST_SUITE_P(Allocations, AllocationFailureTest,
                         testing::Values(FailureCase{"OneFails", 1},
                                         FailureCase{"AllFailFromThere", 1L << 40}),
                         [](const testing::TestParamInfo<FailureCase>& info) {
                           return info.param.name;
                         });

}  // namespace
