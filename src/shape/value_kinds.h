#pragma once

// Which value types every value seen so far fits. A value takes a type only
// when it reads as that type and writes back as the sample wrote it, so that
// nothing is lost on the way; the rules are the runtime's own.

#include <string_view>

#include "tessaform_values.h"

using ValueType = tessaform::detail::ValueType;

class ValueKinds {
 public:
  void Note(std::string_view text);
  // kString when no value was seen, or when `stringsOnly`.
  ValueType Type(bool stringsOnly) const;
  // Whether every value seen reads as `type`.
  bool Fits(ValueType type) const;

 private:
  bool seen_ = false;
  bool bools_ = true;
  bool integers_ = true;
  bool decimals_ = true;
};

// The single tests, for each value on its own.
bool IsBoolText(std::string_view text);
bool IsInt64Text(std::string_view text);
bool IsDecimalText(std::string_view text);
