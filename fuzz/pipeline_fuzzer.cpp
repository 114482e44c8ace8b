// Runs the generator's whole pipeline in one process on the fuzzer's bytes
// as the sample: loading from memory through the DOM, the walk, the naming
// and the text of both generated files. Messages and DOM failures are the
// expected ends of a run; anything else, and any DOM object left alive,
// is a finding.

#include <cstdint>
#include <cstring>
#include <string>

#include "emit/header_writer.h"
#include "emit/source_writer.h"
#include "intake/document_loader.h"
#include "intake/tree_walk.h"
#include "model/generated_names.h"
#include "model/group_table.h"
#include "model/parser_name.h"

namespace {

void ResetTables() {
  ClearGroups();
  g_vecLeaves.clear();
  g_leafTextStorage.reset();
  g_vecPathStack.clear();
}

void RunPipeline(const std::string& sample) {
  IXMLDOMDocument2Ptr document = NewSampleDocument();
  if (!document->loadXML(sample)) return;
  WalkDocument(document);
  std::size_t dumped = 0;  // what the dump would read of every leaf
  for (const LeafRecord& leaf : g_vecLeaves)
    dumped += LeafPath(leaf).size() + std::strlen(leaf.value);
  const GeneratedNames names = SettleGeneratedNames(ParserName("sample.xml"));
  const std::string header = HeaderText(names);
  const std::string source = SourceText(names);
  if (header.empty() || source.empty() || dumped < g_vecLeaves.size()) __builtin_trap();
  // Naming reads the table and writing reads the names: both again give the same.
  if (HeaderText(SettleGeneratedNames(ParserName("sample.xml"))) != header) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ResetTables();
  CoInitialize(nullptr);
  try {
    RunPipeline(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const char*) {
  } catch (const _com_error&) {
  }
  CoUninitialize();
  if (LiveComObjects() != 0) __builtin_trap();
  return 0;
}
