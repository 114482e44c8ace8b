/*
 * Narrows the types that a name's values can take: each type flag starts true, and one value that
 * fails its test clears it for good, so the order of the values does not matter. Type picks the
 * first type still standing, while Fits asks about a single one.
 */
#include "shape/value_kinds.h"

using tessaform::detail::KeepsText;

bool IsBoolText(std::string_view text) { return KeepsText(ValueType::kBool, text); }
bool IsInt64Text(std::string_view text) { return KeepsText(ValueType::kInt64, text); }
bool IsDecimalText(std::string_view text) { return KeepsText(ValueType::kDouble, text); }

void ValueKinds::Note(std::string_view text) {
  seen_ = true;
  bools_ = bools_ && IsBoolText(text);
  integers_ = integers_ && IsInt64Text(text);
  decimals_ = decimals_ && IsDecimalText(text);
}

ValueType ValueKinds::Type(bool stringsOnly) const {
  // Without this, the untouched flags would give kBool.
  if (!seen_ || stringsOnly) return ValueType::kString;
  if (bools_) return ValueType::kBool;
  if (integers_) return ValueType::kInt64;
  if (decimals_) return ValueType::kDouble;
  return ValueType::kString;
}

bool ValueKinds::Fits(ValueType type) const {
  switch (type) {
    case ValueType::kBool:
      return bools_;
    case ValueType::kInt64:
      return integers_;
    case ValueType::kDouble:
      return decimals_;
    case ValueType::kString:
      break;
  }
  return true;
}
