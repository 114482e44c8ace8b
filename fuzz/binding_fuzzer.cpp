// Runs the typed generator in memory on samples taken from the fuzzer's
// bytes. The bytes are split at NUL, which no XML document holds: the piece
// "--strings" keeps every value a string, a piece "--list PATH" makes the
// element at PATH a vector, and every other piece is one more sample. A
// crash, a sanitizer report, or an outcome other than the two files or the
// one line of an expected failure is a finding.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "binding/typed_run.h"

namespace {

constexpr std::string_view kStrings = "--strings";
constexpr std::string_view kList = "--list ";

struct Input {
  std::vector<TypedSample> samples;
  BindingOptions options;
};

void Take(std::string_view piece, Input& input) {
  if (piece == kStrings) {
    input.options.stringsOnly = true;
  } else if (piece.substr(0, kList.size()) == kList) {
    input.options.lists.emplace_back(piece.substr(kList.size()));
  } else {
    const std::string name = "sample-" + std::to_string(input.samples.size() + 1) + ".xml";
    input.samples.push_back({name, std::string(piece)});
  }
}

Input Split(std::string_view bytes) {
  Input input;
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(bytes.find('\0', start), bytes.size());
    Take(bytes.substr(start, end - start), input);
    if (end == bytes.size()) return input;
    start = end + 1;
  }
}

bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool IsBinding(const std::vector<GeneratedFile>& files) {
  return files.size() == 2 && EndsWith(files[0].name, "Binding.h") &&
         EndsWith(files[1].name, "Binding.cpp") && !files[0].content.empty() &&
         !files[1].content.empty();
}

// What the command prints after a failure it expects: one line, not the
// catch-all's for an exception that no step throws on purpose.
bool IsExpectedFailure(const std::string& failure) {
  return failure.rfind("tessaform: ", 0) == 0 && failure.find('\n') == std::string::npos &&
         failure.find("tessaform: unexpected error") != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input input = Split(std::string_view(reinterpret_cast<const char*>(data), size));
  const TypedOutcome outcome = GenerateTypedBinding(input.samples, input.options);
  const bool sound = outcome.failure.empty()
                         ? IsBinding(outcome.files)
                         : outcome.files.empty() && IsExpectedFailure(outcome.failure);
  if (!sound) {
    std::fprintf(stderr, "outcome: %zu files, failure \"%s\"\n", outcome.files.size(),
                 outcome.failure.c_str());
    __builtin_trap();
  }
  return 0;
}
