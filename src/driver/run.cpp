#include "driver/run.h"

#include "driver/leaf_dump.h"
#include "driver/output.h"
#include "emit/header_writer.h"
#include "emit/output_file.h"
#include "emit/source_writer.h"
#include "intake/document_loader.h"
#include "model/generated_names.h"
#include "model/parser_name.h"

namespace {

void WriteIntoCurrentDirectory(const GeneratedFile& file) {
  WriteOutputFile(file.name, file.content);
}

// Returns the failure message, or null after success. Every DOM handle is
// released by the time it returns.
const char* RunGuarded(TreeWalk& walk, const char* path, const RunOutput& output) {
  try {
    IXMLDOMDocument2Ptr document;
    OpenXmlDocument(path, document);
    RunOnDocument(walk, document, path, output);
    return nullptr;
  } catch (const char* message) {  // the expected failures travel as their message
    return message;
  } catch (...) {
    return "Unexpected error !";
  }
}

}  // namespace

void RunOnDocument(TreeWalk& walk, const IXMLDOMDocument2Ptr& document,
                   const std::string& samplePath, const RunOutput& output) {
  walk.Walk(document);
  DumpLeaves(output.dump);
  const GeneratedNames names = SettleGeneratedNames(g_vecGroups, ParserName(samplePath));
  output.writeFile(HeaderFile(names));
  output.writeFile(SourceFile(names));
}

int RunGenerator(const char* path) {
  // Outlives the run: the program ends with _Exit, so the walk's tables and
  // the sample's text end with the process instead of block by block.
  static TreeWalk walk;
  CoInitialize(nullptr);
  StandardOutput out;
  const char* failure = RunGuarded(walk, path, {out, WriteIntoCurrentDirectory});
  if (failure) {
    out.WriteLine(failure);
    out.WriteLine("");
  }
  const bool written = out.Flush();
  CoUninitialize();
  return failure || !written ? 1 : 0;
}
