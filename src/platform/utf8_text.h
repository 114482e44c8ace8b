#ifndef TESSAFORM_PLATFORM_UTF8_TEXT_H
#define TESSAFORM_PLATFORM_UTF8_TEXT_H

// Text helpers for 8-bit strings. All 8-bit text in Tessaform is UTF-8.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Position of the first / last occurrence of the ASCII character `ch` in `text`, or
// std::string_view::npos. `ch` must be ASCII (< 0x80).
std::size_t FindFirstChar(std::string_view text, char ch);
std::size_t FindLastChar(std::string_view text, char ch);

// Copy of `text` with every UTF-8 encoded character replaced by its Unicode simple lower-case
// mapping. The result may differ in length from `text`. Bytes that do not form a valid UTF-8
// sequence are copied unchanged.
std::string Utf8LowerCase(std::string_view text);

// Decodes the well-formed UTF-8 sequence that starts at text[pos], a byte of 0x80 or more, into
// `cp`. Returns its length, or 0 when the bytes there are not one.
std::size_t DecodeUtf8Sequence(std::string_view text, std::size_t pos, std::uint32_t& cp);

// toupper() of the "C" locale: only 'a'..'z' change; every other byte is returned as is.
char UpperCaseAscii(char c);

#endif  // TESSAFORM_PLATFORM_UTF8_TEXT_H
