// The value types and their number rules from both sides, on one table of
// texts: how the generator types a sample's value (shape/value_kinds.h),
// and how the binding generated at build time from binding_samples/values.xml
// and values-empty.xml, with an optional bool, int64 and decimal, reads and
// writes it. The verdicts and numbers are written by hand from the README's
// rule.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "ValuesBinding.h"
#include "shape/value_kinds.h"

namespace {

// What becomes of a text as a value of one type.
enum Verdict {
  kKept,        // a sample's value of the type: read, and written back as it is
  kReadOnly,    // read and written back as it is, but no sample's value of the type
  kRefused,     // not of the type
  kOutOfRange,  // of the type, but does not fit
};

struct TextCase {
  const char* text;
  Verdict asBool;
  Verdict asInt64;
  Verdict asDecimal;
  double number = 0;  // read as a decimal: the number written
};

// No text holds markup, so each goes into a document as it is.
const TextCase kTexts[] = {
    {"true", kKept, kRefused, kRefused},
    {"false", kKept, kRefused, kRefused},
    {"True", kRefused, kRefused, kRefused},
    {"1", kRefused, kKept, kKept, 1},
    {"0", kRefused, kKept, kKept, 0},
    {"-5", kRefused, kKept, kKept, -5},
    // Integers are written one way only; decimals in any.
    {"-0", kRefused, kRefused, kKept, -0.0},
    {"+1", kRefused, kRefused, kKept, 1},
    {"+0", kRefused, kRefused, kKept, 0},
    {"-0.0", kRefused, kRefused, kKept, -0.0},
    {"0.5", kRefused, kRefused, kKept, 0.5},
    {"0.50", kRefused, kRefused, kKept, 0.5},
    {"0.030", kRefused, kRefused, kKept, 0.03},
    {"47.376900", kRefused, kRefused, kKept, 47.3769},
    {"409.0", kRefused, kRefused, kKept, 409},
    {".5", kRefused, kRefused, kKept, 0.5},
    {"-.5", kRefused, kRefused, kKept, -0.5},
    {"+.5", kRefused, kRefused, kKept, 0.5},
    {"5.", kRefused, kRefused, kKept, 5},
    {"5.e3", kRefused, kRefused, kKept, 5000},
    {"1e5", kRefused, kRefused, kKept, 100000},
    {"1E5", kRefused, kRefused, kKept, 100000},
    {"1e+05", kRefused, kRefused, kKept, 100000},
    {"1E+20", kRefused, kRefused, kKept, 1e20},
    {"1e05", kRefused, kRefused, kKept, 100000},
    {"0.0001", kRefused, kRefused, kKept, 0.0001},
    {"1e-07", kRefused, kRefused, kKept, 1e-7},
    {"-2.5e-300", kRefused, kRefused, kKept, -2.5e-300},
    {"5e-324", kRefused, kRefused, kKept, 5e-324},
    {"1.7976931348623157e+308", kRefused, kRefused, kKept, 1.7976931348623157e308},
    {"0e400", kRefused, kRefused, kKept, 0},
    {"100000", kRefused, kKept, kKept, 100000},
    // The integer part has no leading zero but a lone one.
    {"007", kRefused, kRefused, kRefused},
    {"-007", kRefused, kRefused, kRefused},
    {"00.5", kRefused, kRefused, kRefused},
    {"00", kRefused, kRefused, kRefused},
    // Whole numbers past int64 read as decimals, but a sample's stay strings,
    // as a double would round them.
    {"9223372036854775807", kRefused, kKept, kKept, 9223372036854775807.0},
    {"-9223372036854775808", kRefused, kKept, kKept, -9223372036854775808.0},
    {"+9223372036854775807", kRefused, kRefused, kKept, 9223372036854775807.0},
    {"9223372036854775808", kRefused, kOutOfRange, kReadOnly, 9223372036854775808.0},
    {"-9223372036854775809", kRefused, kOutOfRange, kReadOnly, -9223372036854775809.0},
    {"+9223372036854775808", kRefused, kRefused, kReadOnly, 9223372036854775808.0},
    {"12345678901234567890", kRefused, kOutOfRange, kReadOnly, 12345678901234567890.0},
    {"99999999999999999999", kRefused, kOutOfRange, kReadOnly, 99999999999999999999.0},
    // Not finite, or past what a double holds.
    {"1e400", kRefused, kRefused, kOutOfRange},
    {"-1e400", kRefused, kRefused, kOutOfRange},
    {"1e-400", kRefused, kRefused, kOutOfRange},
    {"1.7976931348623159e+308", kRefused, kRefused, kOutOfRange},
    {"nan", kRefused, kRefused, kRefused},
    {"NaN", kRefused, kRefused, kRefused},
    {"inf", kRefused, kRefused, kRefused},
    {"-inf", kRefused, kRefused, kRefused},
    {"infinity", kRefused, kRefused, kRefused},
    // Neither.
    {" 5", kRefused, kRefused, kRefused},
    {"5 ", kRefused, kRefused, kRefused},
    {"", kRefused, kRefused, kRefused},
    {"-", kRefused, kRefused, kRefused},
    {"+", kRefused, kRefused, kRefused},
    {".", kRefused, kRefused, kRefused},
    {"-.", kRefused, kRefused, kRefused},
    {"+-1", kRefused, kRefused, kRefused},
    {"--1", kRefused, kRefused, kRefused},
    {"e5", kRefused, kRefused, kRefused},
    {".e5", kRefused, kRefused, kRefused},
    {"1e", kRefused, kRefused, kRefused},
    {"1e+", kRefused, kRefused, kRefused},
    {"1e5.5", kRefused, kRefused, kRefused},
    {"1.5.2", kRefused, kRefused, kRefused},
    {"1,5", kRefused, kRefused, kRefused},
    {"0x10", kRefused, kRefused, kRefused},
    {"1_000", kRefused, kRefused, kRefused},
    {"65cm", kRefused, kRefused, kRefused},
    {"\xd9\xa3", kRefused, kRefused, kRefused},  // ARABIC-INDIC DIGIT THREE
};

// A field of each type in the binding, with the reader's messages; `$`
// stands for the text.
struct TypedField {
  ValueType type;
  const char* element;
  const char* refused;
  const char* outOfRange;
};

const TypedField kFields[] = {
    {ValueType::kBool, "flag", "expected true or false, found \"$\"", ""},
    {ValueType::kInt64, "count", "expected an integer, found \"$\"",
     "the integer $ is out of range"},
    {ValueType::kDouble, "amount", "expected a number, found \"$\"",
     "the number $ is out of range"},
};

Verdict VerdictOf(const TextCase& c, ValueType type) {
  if (type == ValueType::kBool) return c.asBool;
  return type == ValueType::kInt64 ? c.asInt64 : c.asDecimal;
}

std::string WithText(const char* message, const std::string& text) {
  std::string filled = message;
  return filled.replace(filled.find('$'), 1, text);
}

// The --type that a refusal suggests, by the table's own verdicts: a
// number reads as decimal, an integer in a bool field as integer.
std::string Suggested(const TextCase& c, ValueType type) {
  const auto reads = [](Verdict v) { return v == kKept || v == kReadOnly; };
  if (type == ValueType::kBool && reads(c.asInt64)) return "integer";
  return reads(c.asDecimal) ? "decimal" : "string";
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The first type of bool, int64 and decimal that keeps the text, as the
// generator tries them.
ValueType InferredType(const TextCase& c) {
  for (const TypedField& field : kFields) {
    if (VerdictOf(c, field.type) == kKept) return field.type;
  }
  return ValueType::kString;
}

TEST(ValueRulesTest, GeneratorTypesASampleValueWhereItsTypeKeepsIt) {
  for (const TextCase& c : kTexts) {
    EXPECT_EQ(IsBoolText(c.text), c.asBool == kKept) << '"' << c.text << '"';
    EXPECT_EQ(IsInt64Text(c.text), c.asInt64 == kKept) << '"' << c.text << '"';
    EXPECT_EQ(IsDecimalText(c.text), c.asDecimal == kKept) << '"' << c.text << '"';
    ValueKinds kinds;
    kinds.Note(c.text);
    EXPECT_EQ(kinds.Type(false), InferredType(c)) << '"' << c.text << '"';
  }
}

// What the binding makes of a document: the document written back after a
// read, or why it did not read and where.
struct Outcome {
  bool read = false;
  std::optional<tessaform::Decimal> amount;
  std::string written;
  std::string error;
  std::string path;
};

Outcome ReadAndWrite(const std::string& xml) {
  Outcome outcome;
  try {
    const values::Values document = values::ReadString(xml);
    outcome.amount = document.amount;
    outcome.written = values::WriteString(document);
    outcome.read = true;
  } catch (const tessaform::ReadError& error) {
    outcome.error = error.what();
    outcome.path = error.path();
  }
  return outcome;
}

TEST(ValueRulesTest, RuntimeReadsAndWritesEachTextAsItsVerdictSays) {
  for (const TextCase& c : kTexts) {
    for (const TypedField& field : kFields) {
      const std::string text = c.text;
      const std::string element = field.element;
      const std::string tagged = "<" + element + ">" + text + "</" + element + ">";
      const std::string what = element + " \"" + text + "\"";
      const Verdict verdict = VerdictOf(c, field.type);
      const Outcome outcome = ReadAndWrite("<values>" + tagged + "</values>");
      if (verdict == kKept || verdict == kReadOnly) {
        EXPECT_NE(outcome.written.find(tagged), std::string::npos)
            << what << ": " << (outcome.read ? "written as\n" + outcome.written : outcome.error);
      } else {
        const char* message = verdict == kRefused ? field.refused : field.outOfRange;
        const std::string advice = "; generate with --type /values/" + element + "=" +
                                   Suggested(c, field.type) + " to accept it";
        EXPECT_TRUE(EndsWith(outcome.error, ": " + WithText(message, text) + advice))
            << what << ": " << (outcome.read ? "read" : outcome.error);
        EXPECT_EQ(outcome.path, "/values/" + element) << what;
      }
      if (field.type == ValueType::kDouble && outcome.read) {
        EXPECT_EQ(outcome.amount, c.number) << what;
        EXPECT_EQ(std::signbit(outcome.amount->value()), std::signbit(c.number)) << what;
      }
    }
  }
}

}  // namespace
