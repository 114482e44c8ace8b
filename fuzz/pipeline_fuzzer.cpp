// Runs the generator's sequence in one process on the fuzzer's bytes as the
// sample, loaded from memory through the DOM: the walk, the leaf dump
// through the run's output, the naming and both generated files. Messages
// and DOM failures are the expected ends of a run; anything else, a dump or
// files that a second run with the same walk does not give again, XPath
// finding other elements than the DOM holds, and any DOM object left
// alive, is a finding.

#include <algorithm>
#include <cstdint>
#include <string>

#include "intake/document_loader.h"
#include "support/captured_run.h"

namespace {

long CountElements(const IXMLDOMNodePtr& node) {
  long count = node->GetnodeType() == NODE_ELEMENT ? 1 : 0;
  for (IXMLDOMNodePtr child = node->GetfirstChild(); child; child = child->GetnextSibling())
    count += CountElements(child);
  return count;
}

// XPath runs on libxml2's tree made of the DOM's own on first need: it must
// hold every element once, and every node it selects must read.
void RunXPath(const IXMLDOMDocument2Ptr& document) {
  if (document->selectNodes("//*")->length != CountElements(IXMLDOMNodePtr(document)))
    __builtin_trap();
  const IXMLDOMNodeListPtr all = document->selectNodes("//node() | //@*");
  for (long i = 0; i < all->length; ++i) {
    const IXMLDOMNodePtr node = all->item[i];
    if (node->GetnodeName().length() == 0 && node->GetnodeType() == NODE_ELEMENT) __builtin_trap();
    node->Gettext();
  }
}

void RunPipeline(TreeWalk& walk, const std::string& sample) {
  IXMLDOMDocument2Ptr document = NewSampleDocument();
  if (!document->loadXML(sample)) return;
  const CapturedRun run = RunCaptured(walk, document, "sample.xml");
  // Two lines a leaf at least: values may hold line ends of their own.
  const auto lines = static_cast<std::size_t>(std::count(run.dump.begin(), run.dump.end(), '\n'));
  if (run.files.size() != 2 || lines < 2 * g_vecLeaves.size()) __builtin_trap();
  if (run.files.at("SampleParser.h").empty() || run.files.at("SampleParser.cpp").empty())
    __builtin_trap();
  const CapturedRun again = RunCaptured(walk, document, "sample.xml");
  if (again.dump != run.dump || again.files != run.files) __builtin_trap();
  RunXPath(document);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static TreeWalk walk;  // every run starts from the tables of the input before
  CoInitialize(nullptr);
  try {
    RunPipeline(walk, std::string(reinterpret_cast<const char*>(data), size));
  } catch (const char*) {
  } catch (const _com_error&) {
  }
  CoUninitialize();
  if (LiveComObjects() != 0) __builtin_trap();
  return 0;
}
