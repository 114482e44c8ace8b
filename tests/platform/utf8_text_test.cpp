#include "platform/utf8_text.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "support/test_support.h"

namespace {

// True if `s` is exactly one well-formed UTF-8 character. Decoding loosely and re-encoding
// rejects overlong forms without repeating the validation rules of the code under test.
bool IsSingleCharacter(const std::string& s) {
  if (s.empty() || s.size() > 4) return false;
  const auto lead = static_cast<unsigned char>(s[0]);
  std::uint32_t cp = s.size() == 1 ? lead : lead & (0x7Fu >> s.size());
  for (std::size_t i = 1; i < s.size(); ++i) {
    cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3Fu);
  }
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  return Utf8(cp) == s;
}

// Runs Utf8LowerCase on an exact-size heap copy so that ASan reports any read past the end.
std::string LowerCaseExact(const std::string& text) {
  std::unique_ptr<char[]> buffer(new char[text.size() + (text.empty() ? 1 : 0)]);
  std::memcpy(buffer.get(), text.data(), text.size());
  return Utf8LowerCase(std::string_view(buffer.get(), text.size()));
}

struct LowerCaseCase {
  const char* what;
  std::string text;
  std::string expected;
};

TEST(Utf8TextTest, Utf8LowerCaseMapsEachCharacter) {
  const LowerCaseCase cases[] = {
      {"empty", "", ""},
      {"ascii and its edges", "AZaz09@[`{_Hello.World", "azaz09@[`{_hello.world"},
      {"latin-1", "\xC3\x89T\xC3\x89 \xC3\x80\xC3\x96\xC3\x98\xC3\x9E",  // ÉTÉ ÀÖØÞ
       "\xC3\xA9t\xC3\xA9 \xC3\xA0\xC3\xB6\xC3\xB8\xC3\xBE"},
      {"latin-1 neighbours without mapping", "\xC3\x97\xC3\x9F\xC3\xA9",  // × ß é
       "\xC3\x97\xC3\x9F\xC3\xA9"},
      {"every other code point (A/a with macron)", "\xC4\x80\xC4\x81\xC4\x82\xC4\x83",  // ĀāĂă
       "\xC4\x81\xC4\x81\xC4\x83\xC4\x83"},
      {"negative delta", "\xC5\xB8", "\xC3\xBF"},                            // Ÿ -> ÿ
      {"titlecase digraph", "\xC7\x85", "\xC7\x86"},                         // ǅ -> ǆ
      {"greek", "\xCE\xA3\xCE\x91", "\xCF\x83\xCE\xB1"},                     // ΣΑ -> σα
      {"cyrillic", "\xD0\x90\xD0\xAF\xD0\x81", "\xD0\xB0\xD1\x8F\xD1\x91"},  // АЯЁ -> аяё
      {"dotted capital I", "\xC4\xB0stanbul", "istanbul"},                   // İ -> i
      {"2 to 3 bytes", "\xC8\xBA", "\xE2\xB1\xA5"},                          // Ⱥ -> ⱥ
      {"3 to 1 byte", "\xE2\x84\xAA", "k"},                                  // Kelvin sign -> k
      {"3 to 2 bytes", "\xE1\xBA\x9E\xE2\x84\xA6", "\xC3\x9F\xCF\x89"},      // ẞΩ -> ßω
      {"4 bytes", "\xF0\x90\x90\x80\xF0\x9E\xA4\x80",  // Deseret 𐐀, Adlam alif
       "\xF0\x90\x90\xA8\xF0\x9E\xA4\xA2"},
      {"no mapping", "\xE4\xB8\xAD\xE6\x96\x87 123 \xE2\x82\xAC",  // 中文 123 €
       "\xE4\xB8\xAD\xE6\x96\x87 123 \xE2\x82\xAC"},
      {"stray continuation bytes",
       "\x80"
       "A\xBF\xC3\x89",
       "\x80"
       "a\xBF\xC3\xA9"},
      {"lead byte cut short by ascii",
       "\xC3"
       "A\xE2\x82"
       "B\xF0\x90\x90"
       "C",
       "\xC3"
       "a\xE2\x82"
       "b\xF0\x90\x90"
       "c"},
      {"lead byte cut short by a new lead", "\xE2\xC3\x89", "\xE2\xC3\xA9"},
      {"overlong forms of 'A'", "\xC1\x81\xE0\x81\x81\xF0\x80\x81\x81",
       "\xC1\x81\xE0\x81\x81\xF0\x80\x81\x81"},
      {"overlong lead C0", "\xC0\xAF", "\xC0\xAF"},
      {"surrogates", "\xED\xA0\x80\xED\xBF\xBF", "\xED\xA0\x80\xED\xBF\xBF"},
      {"above U+10FFFF", "\xF4\x90\x80\x80\xF5\x80\x80\x80", "\xF4\x90\x80\x80\xF5\x80\x80\x80"},
      {"bytes never used",
       "\xFE\xFF"
       "A",
       "\xFE\xFF"
       "a"},
      {"truncated 2-byte at end", "A\xC3", "a\xC3"},
      {"truncated 3-byte at end", "A\xE2\x82", "a\xE2\x82"},
      {"truncated 4-byte at end", "A\xF0\x90\x90", "a\xF0\x90\x90"},
      {"embedded nul", std::string("A\0B", 3), std::string("a\0b", 3)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LowerCaseExact(c.text), c.expected) << c.what;
  }
}

// Walks every scalar value: each must lower to one well-formed character, and lowering the
// result again must not change it (catches wrong strides, deltas and range boundaries).
TEST(Utf8TextTest, Utf8LowerCaseOfEveryCharacterIsOneStableCharacter) {
  for (std::uint32_t cp = 0; cp <= 0x10FFFF; ++cp) {
    if (cp == 0xD800) cp = 0xE000;
    const std::string lower = Utf8LowerCase(Utf8(cp));
    ASSERT_TRUE(IsSingleCharacter(lower)) << "U+" << std::hex << cp;
    ASSERT_EQ(Utf8LowerCase(lower), lower) << "U+" << std::hex << cp;
  }
}

TEST(Utf8TextTest, UpperCaseAsciiChangesOnlyLowerCaseLetters) {
  const struct {
    char in;
    char out;
  } cases[] = {
      {'a', 'A'},   {'m', 'M'},       {'z', 'Z'},       {'A', 'A'},       {'Z', 'Z'},
      {'0', '0'},   {'_', '_'},       {'`', '`'},       {'{', '{'},       {'@', '@'},
      {'\0', '\0'}, {'\x80', '\x80'}, {'\xc3', '\xc3'}, {'\xe9', '\xe9'}, {'\xff', '\xff'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UpperCaseAscii(c.in), c.out) << static_cast<int>(c.in);
  }
}

// Nothing in this test binary calls setlocale, so std::toupper is the "C" locale's here.
TEST(Utf8TextTest, UpperCaseAsciiMatchesCLocaleForEveryByte) {
  for (int b = 0; b < 256; ++b) {
    const char c = static_cast<char>(b);
    EXPECT_EQ(UpperCaseAscii(c), static_cast<char>(std::toupper(b))) << b;
  }
}

TEST(Utf8TextTest, FindCharReturnsFirstAndLastPosition) {
  constexpr auto npos = std::string_view::npos;
  const struct {
    std::string_view text;
    char ch;
    std::size_t first;
    std::size_t last;
  } cases[] = {
      {"", '/', npos, npos},
      {"abc", '/', npos, npos},
      {"a\\b\\c", '\\', 1, 3},
      {"\\", '\\', 0, 0},
      {"dir/file.name.ext", '.', 8, 13},
      {"/root/", '/', 0, 5},
      {"\xC3\xA9/\xC3\xBC", '/', 2, 2},              // é/ü
      {"\xE8\xA1\xA8\\\xE8\xA1\xA8", '\\', 3, 3},    // 表\表
      {"\xE6\x97\xA5.\xE6\x9C\xAC.txt", '.', 3, 7},  // 日.本.txt
      // Continuation or lead bytes whose low seven bits equal the searched character.
      {"\xC2\xAF\xC2\xAE\xDC\x9C", '/', npos, npos},
      {"\xC2\xAF\xC2\xAE\xDC\x9C", '.', npos, npos},
      {"\xC2\xAF\xC2\xAE\xDC\x9C", '\\', npos, npos},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FindFirstChar(c.text, c.ch), c.first) << c.text << " " << c.ch;
    EXPECT_EQ(FindLastChar(c.text, c.ch), c.last) << c.text << " " << c.ch;
  }
}

}  // namespace
