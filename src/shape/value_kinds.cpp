/*
 * Decides which value type fits a set of texts. Each text is first held to a strict syntax, then
 * read as a number and, for doubles, written again and compared. ValueKinds starts with every type
 * possible, strikes out those that a noted text does not fit, and names the first one left.
 */
#include "shape/value_kinds.h"

#include <charconv>
#include <cstdint>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// -?(0|[1-9][0-9]*), and not "-0", which would come back as "0".
bool IsCanonicalIntegerSyntax(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
  if (digits.empty()) return false;
  for (char c : digits) {
    if (!IsDigit(c)) return false;
  }
  // Refuses "007", which would come back as "7".
  if (digits.size() > 1 && digits.front() == '0') return false;
  return !(digits == "0" && text.size() == 2);
}

// -?digits(.digits)?([eE][+-]?digits)?: no nan, inf or hexadecimal.
bool IsDecimalSyntax(std::string_view text) {
  std::size_t at = 0;
  // Takes a run of digits and tells whether there was at least one, which refuses ".5", "1." and
  // "1e".
  auto digits = [&] {
    const std::size_t start = at;
    while (at < text.size() && IsDigit(text[at])) ++at;
    return at > start;
  };
  if (at < text.size() && text[at] == '-') ++at;
  if (!digits()) return false;
  if (at < text.size() && text[at] == '.') {
    ++at;
    if (!digits()) return false;
  }
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    if (!digits()) return false;
  }
  return at == text.size();
}

}  // namespace

// The texts "1" and "0" are left to the integers.
bool IsBoolText(std::string_view text) { return text == "true" || text == "false"; }

bool IsInt64Text(std::string_view text) {
  if (!IsCanonicalIntegerSyntax(text)) return false;
  std::int64_t value = 0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
  // The syntax was checked above, so what can still fail is the range: 9223372036854775808 is one
  // too many.
  return read.ec == std::errc() && read.ptr == text.data() + text.size();
}

bool IsDoubleText(std::string_view text) {
  if (!IsDecimalSyntax(text)) return false;
  double value = 0;
  const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
  if (read.ec != std::errc() || read.ptr != text.data() + text.size()) return false;
  // The shortest form of a double takes at most 24 characters.
  char shortest[32];
  const auto written = std::to_chars(shortest, shortest + sizeof shortest, value);
  // "0.5" comes back unchanged and passes. "1.0" comes back as "1", and 99999999999999999999 as
  // "1e+20", so both fail.
  return std::string_view(shortest, static_cast<std::size_t>(written.ptr - shortest)) == text;
}

void ValueKinds::Note(std::string_view text) {
  seen_ = true;
  // A type once struck out stays out, and its test is not run again.
  bools_ = bools_ && IsBoolText(text);
  integers_ = integers_ && IsInt64Text(text);
  decimals_ = decimals_ && IsDoubleText(text);
}

ValueType ValueKinds::Type(bool stringsOnly) const {
  if (!seen_ || stringsOnly) return ValueType::kString;
  // Integers go before doubles because a text such as "2" fits both. With "-0" and "1" the
  // integers are out and double remains; with "true" and "1" nothing remains but string.
  if (bools_) return ValueType::kBool;
  if (integers_) return ValueType::kInt64;
  if (decimals_) return ValueType::kDouble;
  return ValueType::kString;
}
