#include "driver/run.h"

#include "driver/leaf_dump.h"
#include "driver/output.h"
#include "emit/header_writer.h"
#include "emit/source_writer.h"
#include "intake/document_loader.h"
#include "intake/tree_walk.h"
#include "model/generated_names.h"
#include "model/group_table.h"
#include "model/parser_name.h"

namespace {

void ClearTables() {
  ClearGroups();
  g_vecLeaves.clear();
  g_leafTextStorage.reset();
  g_vecPathStack.clear();
}

void RunPhases(const char* path, StandardOutput& out) {
  IXMLDOMDocument2Ptr document;
  OpenXmlDocument(path, document);
  WalkDocument(document);
  DumpLeaves(out);
  const GeneratedNames names = SettleGeneratedNames(ParserName(path));
  WriteHeaderFile(names);
  WriteSourceFile(names);
}

// Returns the failure message, or null after success. Every DOM handle is
// released by the time it returns.
const char* RunGuarded(const char* path, StandardOutput& out) {
  try {
    RunPhases(path, out);
    return nullptr;
  } catch (const char* message) {  // the expected failures travel as their message
    return message;
  } catch (...) {
    return "Unexpected error !";
  }
}

}  // namespace

int RunGenerator(const char* path) {
  CoInitialize(nullptr);
  ClearTables();
  StandardOutput out;
  const char* failure = RunGuarded(path, out);
  if (failure) {
    out.WriteLine(failure);
    out.WriteLine("");
  }
  const bool written = out.Flush();
  CoUninitialize();
  return failure || !written ? 1 : 0;
}
