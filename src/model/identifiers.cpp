#include "model/identifiers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <unordered_set>

#include "platform/utf8_text.h"

namespace {

struct CodePointRange {
  std::uint32_t first;
  std::uint32_t last;
};

#include "model/c_global_names.inc"
#include "model/identifier_chars.inc"
#include "model/macro_names.inc"

template <std::size_t N>
bool InRanges(const CodePointRange (&ranges)[N], std::uint32_t cp) {
  const auto after = std::upper_bound(
      std::begin(ranges), std::end(ranges), cp,
      [](std::uint32_t value, const CodePointRange& range) { return value < range.first; });
  return after != std::begin(ranges) && cp <= std::prev(after)->last;
}

bool IsAsciiIdentifierByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

std::array<bool, 256> FirstBytesOf(const std::unordered_set<std::string>& names) {
  std::array<bool, 256> firstBytes{};
  for (const std::string& name : names) firstBytes[static_cast<unsigned char>(name[0])] = true;
  return firstBytes;
}

// What a name may not be, though its characters are fine: the keywords and
// alternative tokens of C++20, the names the generated code takes from its
// headers, and macros of the C library that those headers bring in.
bool IsReservedName(const std::string& name) {
  // clang-format off
  static const std::unordered_set<std::string> kReserved = {
      "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break",
      "case", "catch", "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept",
      "const", "consteval", "constexpr", "constinit", "const_cast", "continue", "co_await",
      "co_return", "co_yield", "decltype", "default", "delete", "do", "double", "dynamic_cast",
      "else", "enum", "explicit", "export", "extern", "false", "float", "for", "friend", "goto",
      "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
      "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register",
      "reinterpret_cast", "requires", "return", "short", "signed", "sizeof", "static",
      "static_assert", "static_cast", "struct", "switch", "template", "this", "thread_local",
      "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using",
      "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
      "string", "NULL", "errno", "stdin", "stdout", "stderr"};
  // clang-format on
  // Most names of generated code are capitalised, and skip the hashing.
  static const std::array<bool, 256> kFirstBytes = FirstBytesOf(kReserved);
  return !name.empty() && kFirstBytes[static_cast<unsigned char>(name[0])] &&
         kReserved.count(name) != 0;
}

}  // namespace

// Each byte is kept or becomes one '_', so the name is copied whole and
// mended where it must be.
std::string SafeIdentifier(std::string_view name) {
  std::string safe;
  safe.reserve(name.size() + 1);
  safe.assign(name);
  for (std::size_t pos = 0; pos < name.size();) {
    if (static_cast<unsigned char>(name[pos]) < 0x80) {
      if (!IsAsciiIdentifierByte(name[pos])) safe[pos] = '_';
      ++pos;
      continue;
    }
    std::uint32_t cp = 0;
    const std::size_t length = DecodeUtf8Sequence(name, pos, cp);
    const bool kept = length > 0 && (pos == 0 ? InRanges(kIdentifierStart, cp)
                                              : InRanges(kIdentifierContinue, cp));
    if (kept) {
      pos += length;
    } else {
      safe[pos++] = '_';
    }
  }
  if (IsReservedName(safe)) safe += '_';
  return safe;
}

template <std::size_t N>
bool InSortedNames(const char* const (&names)[N], const std::string& name) {
  return std::binary_search(std::begin(names), std::end(names), name.c_str(),
                            [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
}

bool IsMacroName(const std::string& name) { return InSortedNames(kMacroNames, name); }

bool IsCGlobalName(const std::string& name) { return InSortedNames(kCGlobalNames, name); }

std::string MacroSafeIdentifier(std::string_view name) {
  std::string safe = SafeIdentifier(name);
  if (IsMacroName(safe)) safe += '_';
  return safe;
}
