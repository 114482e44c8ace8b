#pragma once

// The value types of typed bindings and the rules by which a text reads as
// each: the generator types a field by them and the runtime reads the
// field's values by them, so that what one types the other reads. Inline,
// as the reader reads every value of a document through them.

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace tessaform {
namespace detail {

enum class ValueType : std::uint8_t { kString, kBool, kInt64, kDouble };

// Why a text is no value of a type.
enum class ValueFault : std::uint8_t {
  kNone,
  kNotOfType,  // not written as a value of the type at all
  kOutOfRange,
};

// Each reads `text` into `value`, as from_chars does, and says why not;
// `value` is meaningful only without a fault.

inline ValueFault ReadBool(std::string_view text, bool& value) {
  value = text == "true";
  if (value || text == "false") return ValueFault::kNone;
  return ValueFault::kNotOfType;
}

// A decimal integer written one way only: no sign but '-', no leading zero,
// no "-0", no space.
inline ValueFault ReadInt64(std::string_view text, std::int64_t& value) {
  const char* end = text.data() + text.size();
  const auto [stop, problem] = std::from_chars(text.data(), end, value);
  const std::string_view digits = text.substr(!text.empty() && text[0] == '-' ? 1 : 0);
  const bool canonical = digits.size() == 1 || (!digits.empty() && digits[0] != '0');
  if (stop != end || problem == std::errc::invalid_argument || !canonical || text == "-0")
    return ValueFault::kNotOfType;
  if (problem == std::errc::result_out_of_range) return ValueFault::kOutOfRange;
  return ValueFault::kNone;
}

// A decimal number in any form from_chars takes ("0.50", "5e-1"), but
// finite: from_chars also takes "nan" and "inf", which XML cannot hold as
// numbers.
inline ValueFault ReadDouble(std::string_view text, double& value) {
  const char* end = text.data() + text.size();
  const auto [stop, problem] = std::from_chars(text.data(), end, value);
  if (stop != end || problem == std::errc::invalid_argument ||
      (problem == std::errc() && !std::isfinite(value)))
    return ValueFault::kNotOfType;
  if (problem == std::errc::result_out_of_range) return ValueFault::kOutOfRange;
  return ValueFault::kNone;
}

// What the writer writes for a number: the shortest text that reads back
// the same. 32 characters hold any int64 and any double.
inline std::string_view WrittenText(char (&buffer)[32], std::int64_t value) {
  return {buffer, static_cast<std::size_t>(std::to_chars(buffer, buffer + 32, value).ptr - buffer)};
}
inline std::string_view WrittenText(char (&buffer)[32], double value) {
  return {buffer, static_cast<std::size_t>(std::to_chars(buffer, buffer + 32, value).ptr - buffer)};
}

template <typename Number>
bool WritesBack(std::string_view text, ValueFault (*read)(std::string_view, Number&)) {
  Number value = 0;
  char buffer[32];
  return read(text, value) == ValueFault::kNone && WrittenText(buffer, value) == text;
}

// Whether a field of `type` keeps a sample's value `text` whole: it reads
// as the type and the writer gives it back as it was written, so "0.5" is
// a double and "0.50" is not. A string keeps every text.
inline bool KeepsText(ValueType type, std::string_view text) {
  switch (type) {
    case ValueType::kBool: {
      bool value = false;
      return ReadBool(text, value) == ValueFault::kNone;  // written as read
    }
    case ValueType::kInt64:
      return WritesBack(text, ReadInt64);
    case ValueType::kDouble:
      return WritesBack(text, ReadDouble);
    case ValueType::kString:
      break;
  }
  return true;
}

}  // namespace detail
}  // namespace tessaform
