/*
 * Recovers what libxml2's events leave out: tags as written, the XML declaration and offsets into
 * the document's bytes. The functions that take a parser look back from input->cur, so they must
 * be called while it still stands right after the tag in question. The BytesOf and SizeOf pairs
 * take an untyped source, which must point to a std::string_view for the Text variants and to a
 * std::string with the path for the File ones.
 */
#include "document_bytes.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/utf8_text.h"
#include "platform/xml_stream.h"

namespace tessaform {
namespace detail {
namespace {

std::string_view View(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

}  // namespace

std::string_view RawStartTag(xmlParserCtxtPtr parser) {
  const xmlParserInputPtr input = parser->input;
  if (!input || !input->base || !input->cur) return {};
  // Steps back before it reads, so that base is the last byte looked at. With cur on the '>' of <a
  // b="1"> the view is the 8 bytes before it. It points into libxml2's buffer and owns nothing.
  for (const xmlChar* at = input->cur; at > input->base;) {
    if (*--at == '<')
      return {reinterpret_cast<const char*>(at), static_cast<std::size_t>(input->cur - at)};
  }
  return {};
}

const xmlChar* EndTagStart(xmlParserCtxtPtr parser) {
  const xmlChar* at = parser->input->cur;
  while (at > parser->input->base && *--at != '<') {
  }
  return at;
}

bool EndedAsEmptyTag(xmlParserCtxtPtr parser) {
  const xmlParserInputPtr input = parser->input;
  // The length is tested first, as both bytes before cur must exist.
  return input && input->cur - input->base >= 2 && input->cur[-1] == '>' &&
         input->cur[-2] == '/';
}

const xmlChar* DeclaredEncoding(xmlParserCtxtPtr parser) {
#if LIBXML_VERSION >= 21400
  return xmlCtxtGetDeclaredEncoding(parser);
#else
  // libxml2 2.9 keeps a declared UTF-8 or UTF-16 apart from the others.
  return parser->encoding ? parser->encoding : parser->input ? parser->input->encoding : nullptr;
#endif
}

bool IsUtf8Name(std::string_view encoding) {
  const std::string lowered = Utf8LowerCase(encoding);
  return lowered == "utf-8" || lowered == "utf8";
}

std::string XmlDeclaration(xmlParserCtxtPtr parser) {
#if LIBXML_VERSION >= 21400
  const int standalone = xmlCtxtGetStandalone(parser);
  const xmlChar* version = xmlCtxtGetVersion(parser);
#else
  const int standalone = parser->standalone;
  const xmlChar* version = parser->version;
#endif
  if (standalone == -1) return {};  // libxml2's mark of no declaration
  std::string declaration = "<?xml version=\"";
  declaration += version ? View(version) : "1.0";
  declaration += '"';
  if (const xmlChar* encoding = DeclaredEncoding(parser)) {
    // A UTF-8 name keeps the document's spelling, such as utf-8; another encoding is replaced, as
    // the text is written in UTF-8.
    const std::string_view declared = View(encoding);
    ((declaration += " encoding=\"") += IsUtf8Name(declared) ? declared : "UTF-8") += '"';
  }
  // A negative value here is a declaration without standalone, so none is written.
  if (standalone >= 0) declaration += standalone ? " standalone=\"yes\"" : " standalone=\"no\"";
  return declaration + "?>";
}

std::size_t ByteOffset(xmlParserCtxtPtr parser, const char* tag) {
  // With 120 bytes consumed and cur 20 bytes past the tag, the tag begins at 100. Both pointers
  // must be in the same buffer.
  return ConsumedBytes(parser) -
         static_cast<std::size_t>(reinterpret_cast<const char*>(parser->input->cur) - tag);
}

std::string BytesOfText(const void* source, std::size_t length) {
  return std::string(static_cast<const std::string_view*>(source)->substr(0, length));
}

std::string BytesOfFile(const void* source, std::size_t length) {
  const std::string& path = *static_cast<const std::string*>(source);
  std::error_code unknown;
  // Tested before opening, since opening a pipe can block and reading it would use up its bytes.
  if (!std::filesystem::is_regular_file(path, unknown)) return {};
  std::string bytes(length, '\0');
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {};
  // Shrinks to what was read; KeepWrittenProlog compares the size to notice a short read.
  bytes.resize(std::fread(&bytes[0], 1, length, file));
  std::fclose(file);
  return bytes;
}

std::size_t SizeOfText(const void* source) {
  return static_cast<const std::string_view*>(source)->size();
}

std::size_t SizeOfFile(const void* source) {
  std::error_code unknown;
  const std::uintmax_t bytes =
      std::filesystem::file_size(*static_cast<const std::string*>(source), unknown);
  // On failure file_size returns the largest value, which must not pass for a size.
  return unknown ? 0 : static_cast<std::size_t>(bytes);
}

}  // namespace detail
}  // namespace tessaform
