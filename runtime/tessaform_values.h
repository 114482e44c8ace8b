#pragma once

// The value types of typed bindings and the rules by which a text reads as
// each: the generator types a field by them and the runtime reads the
// field's values by them, so that what one types the other reads. Inline,
// as the reader reads every value of a document through them.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <system_error>
#include <type_traits>

namespace tessaform {

class Decimal;

namespace detail {

enum class ValueType : std::uint8_t { kString, kBool, kInt64, kDouble };

// Why a text is no value of a type.
enum class ValueFault : std::uint8_t {
  kNone,
  kNotOfType,  // not written as a value of the type at all
  kOutOfRange,
};

inline ValueFault ReadDecimal(std::string_view text, Decimal& value);

}  // namespace detail

// The C++ type of a decimal field: a double that remembers how the document
// wrote it, so that "47.376900" read and written again stays "47.376900".
// A value set by the program is written in the shortest form that reads
// back the same. It converts to and from any arithmetic type, and compares
// as the double it holds.
class Decimal {
 public:
  Decimal() = default;
  template <typename Number, typename = std::enable_if_t<std::is_arithmetic_v<Number>>>
  Decimal(Number value) : value_(static_cast<double>(value)) {}
  Decimal(const Decimal& other) : value_(other.value_), spelling_(Copy(other.spelling())) {}
  Decimal(Decimal&&) noexcept = default;
  Decimal& operator=(const Decimal& other) {
    value_ = other.value_;
    spelling_ = Copy(other.spelling());
    return *this;
  }
  Decimal& operator=(Decimal&&) noexcept = default;
  ~Decimal() = default;

  operator double() const { return value_; }
  double value() const { return value_; }
  // The document's text of a value read and not set since, where the
  // shortest form differs from it; empty otherwise.
  std::string_view spelling() const { return spelling_ ? spelling_.get() : std::string_view(); }

 private:
  friend detail::ValueFault detail::ReadDecimal(std::string_view, Decimal&);

  static std::unique_ptr<char[]> Copy(std::string_view text) {
    if (text.empty()) return nullptr;
    std::unique_ptr<char[]> copy(new char[text.size() + 1]);
    std::memcpy(copy.get(), text.data(), text.size());
    copy[text.size()] = '\0';
    return copy;
  }

  double value_ = 0;
  // Null for the shortest form, so that most values cost no more than a double.
  std::unique_ptr<char[]> spelling_;
};

namespace detail {

// Each reads `text` into `value`, as from_chars does, and says why not;
// `value` is meaningful only without a fault.

inline ValueFault ReadBool(std::string_view text, bool& value) {
  value = text == "true";
  if (value || text == "false") return ValueFault::kNone;
  return ValueFault::kNotOfType;
}

// Of a text of at most 18 digits after an optional '-', which no int64
// overflows: its value, when it is written as ReadInt64 wants it. False
// for any other text, which from_chars then reads.
inline bool ReadShortInt64(std::string_view text, std::int64_t& value) {
  constexpr std::size_t kMostDigits = 18;
  const bool negative = !text.empty() && text[0] == '-';
  const std::string_view digits = text.substr(negative ? 1 : 0);
  if (digits.empty() || digits.size() > kMostDigits || (digits[0] == '0' && text.size() > 1))
    return false;
  std::int64_t magnitude = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
  }
  value = negative ? -magnitude : magnitude;
  return true;
}

// A decimal integer written one way only: no sign but '-', no leading zero,
// no "-0", no space.
inline ValueFault ReadInt64(std::string_view text, std::int64_t& value) {
  if (ReadShortInt64(text, value)) return ValueFault::kNone;
  const char* end = text.data() + text.size();
  const auto [stop, problem] = std::from_chars(text.data(), end, value);
  const std::string_view digits = text.substr(!text.empty() && text[0] == '-' ? 1 : 0);
  const bool canonical = digits.size() == 1 || (!digits.empty() && digits[0] != '0');
  if (stop != end || problem == std::errc::invalid_argument || !canonical || text == "-0")
    return ValueFault::kNotOfType;
  if (problem == std::errc::result_out_of_range) return ValueFault::kOutOfRange;
  return ValueFault::kNone;
}

// Reads a text from the left.
class TextScan {
 public:
  explicit TextScan(std::string_view text) : text_(text) {}

  // Steps over the next character if it is `one` or `other`.
  bool Take(char one, char other) {
    if (at_ == text_.size() || (text_[at_] != one && text_[at_] != other)) return false;
    ++at_;
    return true;
  }
  bool Take(char one) { return Take(one, one); }
  // Steps over ASCII digits; their text.
  std::string_view Digits() {
    const std::size_t start = at_;
    while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
    return text_.substr(start, at_ - start);
  }
  bool AtEnd() const { return at_ == text_.size(); }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// [+-]? (digits [. digits*] | . digits) ([eE] [+-]? digits)?, the integer
// part without a leading zero but a lone one: "0.030" and "+.5", not "007"
// or "00.5". Neither "inf" nor "nan", nor space, nor hexadecimal.
inline bool HasDecimalForm(std::string_view text) {
  TextScan scan(text);
  scan.Take('+', '-');
  const std::string_view integer = scan.Digits();
  if (integer.size() > 1 && integer[0] == '0') return false;
  const std::string_view fraction = scan.Take('.') ? scan.Digits() : std::string_view();
  if (integer.empty() && fraction.empty()) return false;
  if (scan.Take('e', 'E')) {
    scan.Take('+', '-');
    if (scan.Digits().empty()) return false;
  }
  return scan.AtEnd();
}

// A decimal of that form whose value a double holds: "1e400" and "1e-400",
// which it does not, are out of range.
inline ValueFault ReadDecimal(std::string_view text, double& value) {
  if (!HasDecimalForm(text)) return ValueFault::kNotOfType;
  if (text[0] == '+') text.remove_prefix(1);  // which from_chars does not take
  if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
    return ValueFault::kOutOfRange;
  return ValueFault::kNone;
}

// What the writer writes for a number set by the program: the shortest text
// that reads back the same. 32 characters hold any int64 and any double.
inline std::string_view WrittenText(char (&buffer)[32], std::int64_t value) {
  return {buffer, static_cast<std::size_t>(std::to_chars(buffer, buffer + 32, value).ptr - buffer)};
}
inline std::string_view WrittenText(char (&buffer)[32], double value) {
  return {buffer, static_cast<std::size_t>(std::to_chars(buffer, buffer + 32, value).ptr - buffer)};
}

// Whether a decimal is written as to_chars writes its value, told from its
// form alone for the most common one, which saves formatting most numbers
// read: "-63522.16", with an integer part that is no 0, a fraction that
// ends in no 0 and 15 digits at most. No other text of 15 digits or fewer
// reads as its double (DBL_DIG), and any with an exponent is longer.
inline bool IsPlainShortest(std::string_view text) {
  TextScan scan(text);
  scan.Take('-');
  const std::string_view integer = scan.Digits();
  if (integer.empty() || integer[0] == '0' || !scan.Take('.')) return false;
  const std::string_view fraction = scan.Digits();
  return scan.AtEnd() && !fraction.empty() && fraction.back() != '0' &&
         integer.size() + fraction.size() <= 15;
}

inline bool IsShortestForm(std::string_view text, double value) {
  if (IsPlainShortest(text)) return true;
  char buffer[32];
  return WrittenText(buffer, value) == text;
}

// Of the most common decimal, up to 15 digits with one point between them
// and an optional '-' ("-63522.16", "7", "0.5"): its value, the quotient
// of its digits and a power of ten, both exact in a double, so that one
// rounding gives what from_chars gives; and whether it is the shortest
// form. False for any other text, which the general rules then read.
inline bool ReadPlainDecimal(std::string_view text, double& value, bool& shortest) {
  constexpr int kMostDigits = 15;
  constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const bool negative = !text.empty() && text[0] == '-';
  const char* at = text.data() + (negative ? 1 : 0);
  const char* const end = text.data() + text.size();
  const char* point = nullptr;
  std::uint64_t digits = 0;
  int count = 0;
  for (const char* c = at; c != end; ++c) {
    if (*c >= '0' && *c <= '9') {
      digits = digits * 10 + static_cast<std::uint64_t>(*c - '0');
      if (++count > kMostDigits) return false;
    } else if (*c == '.' && !point) {
      point = c;
    } else {
      return false;
    }
  }
  const char* const integerEnd = point ? point : end;
  const std::ptrdiff_t integerDigits = integerEnd - at;
  if (integerDigits == 0 || (*at == '0' && integerDigits > 1)) return false;
  const std::ptrdiff_t fractionDigits = point ? end - point - 1 : 0;
  value = static_cast<double>(digits) / kPowersOfTen[fractionDigits];
  if (negative) value = -value;
  shortest = *at != '0' && fractionDigits > 0 && end[-1] != '0';
  return true;
}

// As the double one, keeping the text where the writer would not give it back.
inline ValueFault ReadDecimal(std::string_view text, Decimal& value) {
  bool shortest = false;
  if (ReadPlainDecimal(text, value.value_, shortest)) {
    value.spelling_ = shortest || IsShortestForm(text, value.value_) ? nullptr : Decimal::Copy(text);
    return ValueFault::kNone;
  }
  const ValueFault fault = ReadDecimal(text, value.value_);
  if (fault != ValueFault::kNone) return fault;
  value.spelling_ = IsShortestForm(text, value.value_) ? nullptr : Decimal::Copy(text);
  return ValueFault::kNone;
}

// A whole number past int64, such as "12345678901234567890": a decimal by
// its form, but a double would hold only its first 17 digits or so.
inline bool IsWholeBeyondInt64(std::string_view text) {
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  std::int64_t value = 0;
  return ReadInt64(text, value) == ValueFault::kOutOfRange;
}

// Whether a field of `type` keeps a sample's value `text` whole: it reads
// as the type, is written back as written, and holds the number written.
// So "0.50" is a decimal, as is "1", and "12345678901234567890" a string.
// A string keeps every text.
inline bool KeepsText(ValueType type, std::string_view text) {
  switch (type) {
    case ValueType::kBool: {
      bool value = false;
      return ReadBool(text, value) == ValueFault::kNone;
    }
    case ValueType::kInt64: {
      std::int64_t value = 0;
      return ReadInt64(text, value) == ValueFault::kNone;  // written as read
    }
    case ValueType::kDouble: {
      double value = 0;
      return ReadDecimal(text, value) == ValueFault::kNone && !IsWholeBeyondInt64(text);
    }
    case ValueType::kString:
      break;
  }
  return true;
}

}  // namespace detail
}  // namespace tessaform
