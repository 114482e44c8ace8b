#pragma once

// Text as XML holds it, for the reader's markup and the writer alike.

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaform {
namespace detail {

constexpr std::size_t kFits = std::string_view::npos;

// Where `text` holds what XML cannot (bytes that are not UTF-8, a control
// character, U+FFFE or U+FFFF), or kFits.
std::size_t XmlFault(std::string_view text);

// Appends `text` escaped, or returns where it holds what XML cannot, having
// appended some of it; kFits otherwise.
std::size_t AppendEscaped(std::string& out, std::string_view text, bool inAttribute);

}  // namespace detail
}  // namespace tessaform
