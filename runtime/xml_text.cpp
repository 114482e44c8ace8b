#include "xml_text.h"

#include <cstdint>

#include "platform/utf8_text.h"

namespace tessaform {
namespace detail {
namespace {

// The length of the UTF-8 sequence at `text[i]`, a byte of 0x80 or more,
// when it encodes a character that XML can hold; 0 when it is not
// well-formed UTF-8 or is U+FFFE or U+FFFF.
std::size_t XmlCharacterLength(std::string_view text, std::size_t i) {
  std::uint32_t code = 0;
  const std::size_t length = DecodeUtf8Sequence(text, i, code);
  return code == 0xFFFE || code == 0xFFFF ? 0 : length;
}

// Whether a byte below 0x80 is a character that XML can hold.
bool IsXmlAscii(unsigned char c) { return c >= 0x20 || c == '\t' || c == '\n' || c == '\r'; }

// Whether the '>' at `text[i]` would close "]]>", which text cannot hold:
// the two characters before it may have been appended already.
bool ClosesCdataEnd(const std::string& out, std::string_view text, std::size_t i) {
  const auto before = [&](std::size_t back) {
    if (back <= i) return text[i - back];
    const std::size_t fromOut = back - i;
    return fromOut <= out.size() ? out[out.size() - fromOut] : '\0';
  };
  return before(1) == ']' && before(2) == ']';
}

}  // namespace

std::size_t XmlFault(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    const std::size_t length = c < 0x80 ? (IsXmlAscii(c) ? 1 : 0) : XmlCharacterLength(text, i);
    if (length == 0) return i;
    i += length;
  }
  return kFits;
}

// In attributes, white space other
// than the space goes as a character reference, as the parser would turn
// it into a space; in text a CR would become a line feed.
std::size_t AppendEscaped(std::string& out, std::string_view text, bool inAttribute) {
  std::size_t plain = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char* reference = nullptr;
    switch (text[i]) {
      case '&':
        reference = "&amp;";
        break;
      case '<':
        reference = "&lt;";
        break;
      case '>':
        reference = !inAttribute && ClosesCdataEnd(out, text, i) ? "&gt;" : nullptr;
        break;
      case '\r':
        reference = "&#13;";
        break;
      case '"':
        reference = inAttribute ? "&quot;" : nullptr;
        break;
      case '\t':
        reference = inAttribute ? "&#9;" : nullptr;
        break;
      case '\n':
        reference = inAttribute ? "&#10;" : nullptr;
        break;
      default: {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x80) break;
        const std::size_t length = c < 0x80 ? 0 : XmlCharacterLength(text, i);
        if (length == 0) return i;
        i += length - 1;
        break;
      }
    }
    if (!reference) continue;
    out.append(text.data() + plain, i - plain);
    out += reference;
    plain = i + 1;
  }
  out.append(text.data() + plain, text.size() - plain);
  return kFits;
}

}  // namespace detail
}  // namespace tessaform
