#pragma once

// What a reader that keeps the layout takes from libxml2's buffer and from
// the document's own bytes: a tag as written, where it stands, and the
// prolog.

#include <libxml/parser.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaform {
namespace detail {

// The start tag that libxml2 has just read, as the document wrote it, up
// to its '>' or "/>", where libxml2 then stands: back to its '<', which no
// attribute value holds. Empty where the buffer no longer holds it.
std::string_view RawStartTag(xmlParserCtxtPtr parser);

// The '<' of the end tag that libxml2 has just read, back from its end,
// as an end tag holds no other.
const xmlChar* EndTagStart(xmlParserCtxtPtr parser);

// Whether the element that libxml2 has just ended was written <a/>: its
// end comes right after the "/>".
bool EndedAsEmptyTag(xmlParserCtxtPtr parser);

// The encoding that the XML declaration names, if any.
const xmlChar* DeclaredEncoding(xmlParserCtxtPtr parser);

// Whether an encoding's name names UTF-8, in any case.
bool IsUtf8Name(std::string_view encoding);

// The XML declaration of the document, as the writer writes one: in
// UTF-8, with the document's version and standalone; empty when the
// document has none.
std::string XmlDeclaration(xmlParserCtxtPtr parser);

// Where the start tag at `tag` in libxml2's buffer begins in the
// document's bytes: in a document of UTF-8, libxml2's count of bytes read
// is that of the document's own.
std::size_t ByteOffset(xmlParserCtxtPtr parser, const char* tag);

// The document's bytes up to `length`, or fewer where it has not as many:
// of a std::string_view, or of the file that a std::string names, which
// gives none when it is no regular file, as a pipe cannot be read twice.
using BytesOfDocument = std::string (*)(const void* source, std::size_t length);
std::string BytesOfText(const void* source, std::size_t length);
std::string BytesOfFile(const void* source, std::size_t length);

// The size of the same, 0 where it is not known.
using SizeOfDocument = std::size_t (*)(const void* source);
std::size_t SizeOfText(const void* source);
std::size_t SizeOfFile(const void* source);

}  // namespace detail
}  // namespace tessaform
