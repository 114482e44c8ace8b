/*
 * Words the parts of messages about texts that do not fit their field, and picks the type to
 * suggest instead.
 */
#include "field_values.h"

namespace tessaform {
namespace detail {
namespace {

// The runtime's number rule, named once here.
bool IsFiniteNumber(std::string_view text) {
  double value = 0;
  return ReadDecimal(text, value) == ValueFault::kNone;
}

}  // namespace

std::string Shortened(std::string_view text) {
  constexpr std::size_t kShown = 40;
  // Counts bytes, and the dots come on top: a text of 41 is shown as 43.
  if (text.size() <= kShown) return std::string(text);
  return std::string(text.substr(0, kShown)) + "...";
}

std::string Quoted(std::string_view text) { return "\"" + Shortened(text) + "\""; }

const char* TypeThatHolds(ValueType type, std::string_view text) {
  std::int64_t integer = 0;
  // Integer is suggested for a bool field only: "7" gives integer there, but decimal for a field
  // of another type.
  if (type == ValueType::kBool && ReadInt64(text, integer) == ValueFault::kNone) return "integer";
  return IsFiniteNumber(text) ? "decimal" : "string";
}

std::string Advice(const char* option, const std::string& argument) {
  return std::string("; generate with ") + option + " " + argument + " to accept it";
}

}  // namespace detail
}  // namespace tessaform
