/*
 * Takes the typed mode from the samples through one shape and its binding to two written files,
 * with failures thrown up to RunTypedMode, which turns them into one printed line and exit status
 * 1.
 */
#include "binding/typed_run.h"

#include <cstdio>

#include "binding/binding_writer.h"
#include "emit/output_file.h"

namespace {

void PrintFailure(const std::string& message) {
  std::printf("tessaform: %s\n", message.c_str());
  std::fflush(stdout);
}

std::string Where(const SampleFailure& failure) {
  // A line of 0 means that none is known: orders.xml:12 against plain orders.xml.
  return failure.line > 0 ? failure.file + ":" + std::to_string(failure.line) : failure.file;
}

// Both files are made before either is written.
void WriteBinding(const Binding& binding, const std::string& directory) {
  const GeneratedFile files[] = {BindingHeaderFile(binding), BindingSourceFile(binding)};
  for (const GeneratedFile& file : files) {
    const std::string path = directory.empty() ? file.name : directory + "/" + file.name;
    try {
      WriteOutputFile(path, file.content);
    } catch (const char*) {
      // The sum is a std::string, which RunTypedMode catches; it has no handler for the const
      // char* caught here.
      throw "cannot write " + path;
    }
  }
}

}  // namespace

int RunTypedMode(const TypedCommand& command) {
  try {
    const SampleShape shape = ReadSampleShapes(command.samples);
    WriteBinding(MakeBinding(shape, command.samples.front(), command.binding), command.outputDir);
    return 0;
  } catch (const SampleFailure& failure) {
    PrintFailure(Where(failure) + ": " + failure.message);
  } catch (const std::string& message) {
    PrintFailure(message);
  } catch (const std::bad_alloc&) {
    PrintFailure("out of memory");
  }
  return 1;
}
