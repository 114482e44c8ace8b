/*
 * Calls RunGenerator() directly and checks the printed message, the status and that no COM object
 * outlives a run. Two tests change the class table, which the whole process shares: one takes the
 * DOM document's factory out, the other puts in a document whose calls fail. Both keep the factory
 * that RevokeComClass() returned and register it again right after the run, because later tests
 * need the real one. CapturedRun() changes process-wide state too, the working directory and
 * standard output, so two runs must not overlap.
 */
#include "driver/run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/com_class_table.h"
#include "platform/xml_dom.h"
#include "support/test_support.h"

namespace {

// Runs the generator in this process, where a test can change the class
// table, in a directory of its own, since a run writes its files there.
std::string CapturedRun(const char* path, int* status) {
  const TempDir work;
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(work.path());
  // Output is held back from here until GetCapturedStdout(), so the generator's text reaches the
  // caller and not the test log.
  testing::internal::CaptureStdout();
  *status = RunGenerator(path);
  std::string out = testing::internal::GetCapturedStdout();
  // Goes back before `work` is destroyed, so the process is not left standing in a directory that
  // belongs to a finished run.
  std::filesystem::current_path(previous);
  return out;
}

TEST(RunTest, ReportsAMissingDomClass) {
  TempDir dir;
  const std::string sample = dir.Write("config.xml", "<config><name>x</name></config>");
  const ClassFactory factory = RevokeComClass(CLSID_FreeThreadedDOMDocument40);
  int status = 0;
  const std::string out = CapturedRun(sample.c_str(), &status);
  RegisterComClass(CLSID_FreeThreadedDOMDocument40, factory);
  EXPECT_EQ(out, "Fail to create XML Doc object!\n\n");
  EXPECT_EQ(status, 1);
}

// A DOM document whose every call fails, as a broken service would.
class FailingDocument final : public ComObject<IXMLDOMDocument2> {
 public:
  // QueryInterface() adds the caller's reference and Release() gives up the one held since `new`.
  // An extra reference would keep the document alive and show up in LiveComObjects().
  static HRESULT Create(const IID& iid, void** object) {
    auto* document = new FailingDocument();
    const HRESULT hr = document->QueryInterface(iid, object);
    document->Release();
    return hr;
  }

  // Hands out the document for whatever interface is asked. Creation has to succeed, or the run
  // would never reach a call that fails.
  HRESULT QueryInterface(const IID&, void** object) override {
    AddRef();
    *object = static_cast<IXMLDOMDocument2*>(this);
    return S_OK;
  }
  HRESULT get_nodeName(std::string*) override { return E_FAIL; }
  HRESULT get_nodeType(DOMNodeType*) override { return E_FAIL; }
  HRESULT get_firstChild(IXMLDOMNode**) override { return E_FAIL; }
  HRESULT get_nextSibling(IXMLDOMNode**) override { return E_FAIL; }
  HRESULT get_text(std::string*) override { return E_FAIL; }
  HRESULT raw_hasChildNodes(bool*) override { return E_FAIL; }
  HRESULT raw_selectNodes(const std::string&, IXMLDOMNodeList**) override { return E_FAIL; }
  HRESULT raw_selectSingleNode(const std::string&, IXMLDOMNode**) override { return E_FAIL; }
  HRESULT get_handle(DomNodeHandle*) override { return E_FAIL; }
  HRESULT get_textStorage(std::shared_ptr<const void>*) override { return E_FAIL; }
  HRESULT get_documentElement(IXMLDOMElement**) override { return E_FAIL; }
  HRESULT put_validateOnParse(bool) override { return E_FAIL; }
  HRESULT put_resolveExternals(bool) override { return E_FAIL; }
  HRESULT put_preserveWhiteSpace(bool) override { return E_FAIL; }
  HRESULT put_async(bool) override { return E_FAIL; }
  HRESULT raw_load(const std::string&, bool*) override { return E_FAIL; }
  HRESULT raw_loadXML(const std::string&, bool*) override { return E_FAIL; }
  HRESULT raw_setProperty(const std::string&, const std::string&) override { return E_FAIL; }
};

TEST(RunTest, ReportsAFailingDomServiceAsUnexpected) {
  TempDir dir;
  const std::string sample = dir.Write("config.xml", "<config><name>x</name></config>");
  const ClassFactory factory = RevokeComClass(CLSID_FreeThreadedDOMDocument40);
  RegisterComClass(CLSID_FreeThreadedDOMDocument40, FailingDocument::Create);
  int status = 0;
  const std::string out = CapturedRun(sample.c_str(), &status);
  RegisterComClass(CLSID_FreeThreadedDOMDocument40, factory);
  EXPECT_EQ(out, "Unexpected error !\n\n");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(LiveComObjects(), 0);
}

// The second sample never closes its element, so the run breaks off at loading and has to let go
// of its handles on that path as well.
TEST(RunTest, ReleasesEveryHandleOnSuccessAndFailure) {
  TempDir dir;
  for (const char* xml : {"<config><a>1</a><b><c/></b></config>", "<config>"}) {
    const std::string sample = dir.Write("config.xml", xml);
    int status = 0;
    CapturedRun(sample.c_str(), &status);
    EXPECT_EQ(LiveComObjects(), 0) << xml;
  }
}

}  // namespace
