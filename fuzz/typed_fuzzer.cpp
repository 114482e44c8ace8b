// Reads the fuzzer's bytes with a typed binding generated from
// corpus/typed.xml, as a program using it would. A document that reads
// must write back to one that reads again equal, with its layout kept or
// not, and a strict read must either fail or give the same document. A crash, a sanitizer report, an
// exception other than tessaform::ReadError, or a document that does not
// come back equal is a finding.

#include <cstdint>
#include <optional>
#include <string_view>

#include "TypedBinding.h"

namespace {

std::optional<typed::Catalog> TryRead(std::string_view xml, bool strict, bool layout = false) {
  tessaform::ReadOptions options;
  options.rejectUnknown = strict;
  options.keepLayout = layout;
  try {
    return typed::ReadString(xml, options);
  } catch (const tessaform::ReadError&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view xml(reinterpret_cast<const char*>(data), size);
  const std::optional<typed::Catalog> document = TryRead(xml, false);
  if (!document) return 0;
  const std::optional<typed::Catalog> again = TryRead(typed::WriteString(*document), false);
  if (!again || !(*again == *document)) __builtin_trap();
  const std::optional<typed::Catalog> strict = TryRead(xml, true);
  if (strict && !(*strict == *document)) __builtin_trap();
  const std::optional<typed::Catalog> laidOut = TryRead(xml, false, true);
  if (!laidOut || !(*laidOut == *document)) __builtin_trap();
  const std::optional<typed::Catalog> laidOutAgain =
      TryRead(typed::WriteString(*laidOut), false, true);
  if (!laidOutAgain || !(*laidOutAgain == *document)) __builtin_trap();
  return 0;
}
