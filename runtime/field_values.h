#pragma once

// Filling a typed field from a text: the rules are tessaform_values.h's,
// the messages the reader's, and the advice what the generator would need
// to accept the text.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "tessaform_binding.h"

namespace tessaform {
namespace detail {

// Why a text is no value of its field's type.
struct BadValue {
  std::string message;
};

// Long texts are cut, so that a message stays a line; Quoted also quotes.
std::string Shortened(std::string_view text);
std::string Quoted(std::string_view text);

// The type that --type would need for a field of `type` to hold `text`.
const char* TypeThatHolds(ValueType type, std::string_view text);

// How to generate a binding that would accept the document.
std::string Advice(const char* option, const std::string& argument);

// The rules are tessaform_values.h's; the messages are the reader's.
inline bool ParseBool(std::string_view text) {
  bool value = false;
  if (ReadBool(text, value) != ValueFault::kNone)
    throw BadValue{"expected true or false, found " + Quoted(text)};
  return value;
}

inline std::int64_t ParseInt64(std::string_view text) {
  std::int64_t value = 0;
  const ValueFault fault = ReadInt64(text, value);
  if (fault == ValueFault::kNone) return value;
  if (fault == ValueFault::kOutOfRange)
    throw BadValue{"the integer " + Shortened(text) + " is out of range"};
  throw BadValue{"expected an integer, found " + Quoted(text)};
}

inline Decimal ParseDecimal(std::string_view text) {
  Decimal value;
  const ValueFault fault = ReadDecimal(text, value);
  if (fault == ValueFault::kNone) return value;
  if (fault == ValueFault::kOutOfRange)
    throw BadValue{"the number " + Shortened(text) + " is out of range"};
  throw BadValue{"expected a number, found " + Quoted(text)};
}

inline void StoreValue(const FieldTable& field, void* object, std::string_view text) {
  switch (field.valueType) {
    case ValueType::kString:
      static_cast<std::string*>(field.slot(object))->assign(text);
      return;
    case ValueType::kBool: {
      const bool value = ParseBool(text);
      if (field.appendBool) {
        field.appendBool(object, value);
      } else {
        *static_cast<bool*>(field.slot(object)) = value;
      }
      return;
    }
    case ValueType::kInt64: {
      const std::int64_t value = ParseInt64(text);
      *static_cast<std::int64_t*>(field.slot(object)) = value;
      return;
    }
    case ValueType::kDouble: {
      Decimal value = ParseDecimal(text);
      *static_cast<Decimal*>(field.slot(object)) = std::move(value);
      return;
    }
  }
}

}  // namespace detail
}  // namespace tessaform
