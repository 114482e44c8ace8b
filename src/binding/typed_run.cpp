/*
 * Turns samples into the two files of a typed binding and, for the command, writes them to disk.
 * RunTypedMode wraps the paths as samples, and GenerateTypedBinding sorts them, reads their shapes
 * and builds both files in memory before the first write. Failures travel as text: an empty string
 * is success, anything else the finished line to print. Both entry points run their work through
 * FailureOf, which turns exceptions into such lines.
 */
#include "binding/typed_run.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <new>

#include "binding/binding_writer.h"
#include "model/parser_name.h"
#include "platform/file_replace.h"

namespace {

// libxml2's messages may hold line breaks ("... encoding !\nBytes: 0xE9 ...").
std::string Line(std::string message) {
  for (char& c : message) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return "tessaform: " + message;
}

std::string Where(const SampleFailure& failure) {
  return failure.line > 0 ? failure.file + ":" + std::to_string(failure.line) : failure.file;
}

std::vector<TypedSample> SampleFiles(const std::vector<std::string>& paths) {
  std::vector<TypedSample> samples;
  for (const std::string& path : paths) samples.push_back({path, std::nullopt});
  return samples;
}

// Nothing that the binding holds depends on the order in which the samples
// come. By stem first, so that orders.xml comes before orders-2.xml.
std::vector<TypedSample> InNameOrder(std::vector<TypedSample> samples) {
  std::stable_sort(samples.begin(), samples.end(), [](const TypedSample& a, const TypedSample& b) {
    // As whole names orders-2.xml would come first, since '-' sorts before '.'. The full name only
    // decides between equal stems.
    return std::make_pair(SampleStem(a.name), a.name) < std::make_pair(SampleStem(b.name), b.name);
  });
  return samples;
}

// Writes the files, all made by now, one after another; returns "" or the
// line that names the file that could not be written and why.
std::string WriteFiles(const std::vector<GeneratedFile>& files, const std::string& directory) {
  for (const GeneratedFile& file : files) {
    // Without the empty case, "/" plus the name would point at the root directory.
    const std::string path = directory.empty() ? file.name : directory + "/" + file.name;
    const ReplaceResult result = ReplaceFile(path, file.content, Durability::kRegenerable);
    if (result.error != 0) return Line("cannot write " + path + ": " + result.reason);
  }
  return "";
}

}  // namespace

std::string FailureOf(const std::function<std::string()>& step) {
  try {
    return step();
  } catch (const SampleFailure& failure) {
    return Line(Where(failure) + ": " + failure.message);
  } catch (const OptionFailure& failure) {
    return Line(failure.message);
  } catch (const std::bad_alloc&) {
    // bad_alloc is itself a std::exception and the first matching handler wins, so this one must
    // stand before the general one.
    return Line("out of memory");
  } catch (const std::exception& unexpected) {
    return Line(std::string("unexpected error: ") + unexpected.what());
  } catch (...) {
    return Line("unexpected error");
  }
}

TypedOutcome GenerateTypedBinding(const std::vector<TypedSample>& samples,
                                  const BindingOptions& options) {
  TypedOutcome outcome;
  outcome.failure = FailureOf([&] {
    if (samples.empty()) return Line("no sample");
    const std::vector<TypedSample> sorted = InNameOrder(samples);
    std::vector<std::string> names;
    for (const TypedSample& sample : sorted) names.push_back(sample.name);
    const Binding binding = MakeBinding(ReadSampleShapes(sorted), names, options);
    // Assigned last, so an exception in an earlier step or in either writer leaves the list empty.
    outcome.files = {BindingHeaderFile(binding), BindingSourceFile(binding)};
    return std::string();
  });
  return outcome;
}

int RunTypedMode(const TypedCommand& command) {
  const std::string failure = FailureOf([&] {
    const TypedOutcome outcome =
        GenerateTypedBinding(SampleFiles(command.samples), command.binding);
    return outcome.failure.empty() ? WriteFiles(outcome.files, command.outputDir) : outcome.failure;
  });
  if (failure.empty()) return 0;
  std::printf("%s\n", failure.c_str());
  std::fflush(stdout);
  return 1;
}
