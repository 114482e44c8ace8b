#include "platform/utf8_text.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

// Every stride-th code point in [first, last] lower-cases to itself plus delta.
struct LowerCaseRange {
  std::uint32_t first;
  std::uint32_t last;
  std::int32_t delta;
  std::uint32_t stride;
};

constexpr LowerCaseRange kLowerCaseRanges[] = {
#include "lower_case_table.inc"
};

std::uint32_t LowerCodePoint(std::uint32_t cp) {
  const auto* end = std::end(kLowerCaseRanges);
  // The range that may hold cp is the last one starting at or before it.
  const auto* it = std::upper_bound(
      std::begin(kLowerCaseRanges), end, cp,
      [](std::uint32_t value, const LowerCaseRange& range) { return value < range.first; });
  if (it == std::begin(kLowerCaseRanges)) return cp;
  --it;
  if (cp > it->last || (cp - it->first) % it->stride != 0) return cp;
  return static_cast<std::uint32_t>(static_cast<std::int32_t>(cp) + it->delta);
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

// Overlong forms, surrogates and values above U+10FFFF are rejected through the allowed lead
// bytes and the range of the second byte.
std::size_t DecodeUtf8Sequence(std::string_view text, std::size_t pos, std::uint32_t& cp) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  std::size_t length = 0;
  unsigned char second_min = 0x80;
  unsigned char second_max = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    cp = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    cp = lead & 0x0Fu;
    if (lead == 0xE0) second_min = 0xA0;
    if (lead == 0xED) second_max = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    cp = lead & 0x07u;
    if (lead == 0xF0) second_min = 0x90;
    if (lead == 0xF4) second_max = 0x8F;
  } else {
    return 0;  // continuation byte, overlong lead 0xC0/0xC1, or 0xF5..0xFF
  }
  if (text.size() - pos < length) return 0;
  const auto second = static_cast<unsigned char>(text[pos + 1]);
  if (second < second_min || second > second_max) return 0;
  cp = (cp << 6) | (second & 0x3Fu);
  for (std::size_t i = 2; i < length; ++i) {
    const auto b = static_cast<unsigned char>(text[pos + i]);
    if (!IsContinuation(b)) return 0;
    cp = (cp << 6) | (b & 0x3Fu);
  }
  return length;
}

namespace {

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

// In UTF-8 every byte of a multibyte sequence is >= 0x80, so a plain byte search for an ASCII
// character can never match inside a multibyte character.
std::size_t FindFirstChar(std::string_view text, char ch) { return text.find(ch); }

std::size_t FindLastChar(std::string_view text, char ch) { return text.rfind(ch); }

std::string Utf8LowerCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const auto b = static_cast<unsigned char>(text[pos]);
    // Names are mostly ASCII; keep that path free of table lookups.
    if (b < 0x80) {
      out += (b >= 'A' && b <= 'Z') ? static_cast<char>(b + ('a' - 'A')) : text[pos];
      ++pos;
      continue;
    }
    std::uint32_t cp = 0;
    const std::size_t length = DecodeUtf8Sequence(text, pos, cp);
    if (length == 0) {
      out += text[pos];  // not valid UTF-8: keep the byte, resync on the next one
      ++pos;
      continue;
    }
    const std::uint32_t lower = LowerCodePoint(cp);
    if (lower == cp) {
      out.append(text.data() + pos, length);
    } else {
      AppendUtf8(out, lower);
    }
    pos += length;
  }
  return out;
}

char UpperCaseAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}
