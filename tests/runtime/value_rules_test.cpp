// The value types and their number rules from both sides, on one table of
// texts: how the generator types a sample's value (shape/value_kinds.h),
// and how the binding generated at build time from binding_samples/values.xml
// and values-empty.xml, with an optional bool, int64 and double, reads and
// writes it. The verdicts are written by hand from the README's rule.

#include <gtest/gtest.h>

#include <string>

#include "ValuesBinding.h"
#include "shape/value_kinds.h"

namespace {

// What becomes of a text as a value of one type.
enum Verdict {
  kKept,        // a sample's value of the type: read, and written back as it is
  kRead,        // read, but written back in another form, so no sample's value
  kRefused,     // not of the type
  kOutOfRange,  // of the type, but does not fit
};

struct TextCase {
  const char* text;
  Verdict asBool;
  Verdict asInt64;
  Verdict asDouble;
  const char* written = "";  // for kRead: the form the writer gives back
};

// No text holds markup, so each goes into a document as it is.
const TextCase kTexts[] = {
    {"true", kKept, kRefused, kRefused},
    {"false", kKept, kRefused, kRefused},
    {"True", kRefused, kRefused, kRefused},
    {"1", kRefused, kKept, kKept},
    {"0", kRefused, kKept, kKept},
    {"-5", kRefused, kKept, kKept},
    {"-0", kRefused, kRefused, kKept},  // no integer: it would come back as 0
    {"007", kRefused, kRefused, kRead, "7"},
    {"+1", kRefused, kRefused, kRefused},
    {" 1", kRefused, kRefused, kRefused},
    {"1 ", kRefused, kRefused, kRefused},
    {"", kRefused, kRefused, kRefused},
    {"-", kRefused, kRefused, kRefused},
    {"9223372036854775807", kRefused, kKept, kRead, "9223372036854775808"},
    {"-9223372036854775808", kRefused, kKept, kKept},
    {"9223372036854775808", kRefused, kOutOfRange, kKept},
    {"-9223372036854775809", kRefused, kOutOfRange, kRead, "-9223372036854775808"},
    {"99999999999999999999", kRefused, kOutOfRange, kRead, "1e+20"},
    {"100000", kRefused, kKept, kRead, "1e+05"},
    {"1e+05", kRefused, kRefused, kKept},
    {"0.5", kRefused, kRefused, kKept},
    {"0.50", kRefused, kRefused, kRead, "0.5"},
    {".5", kRefused, kRefused, kRead, "0.5"},
    {"5.", kRefused, kRefused, kRead, "5"},
    {"1.0", kRefused, kRefused, kRead, "1"},
    {"1e3", kRefused, kRefused, kRead, "1000"},
    {"1E+20", kRefused, kRefused, kRead, "1e+20"},
    {"1e+20", kRefused, kRefused, kKept},
    {"0.0001", kRefused, kRefused, kRead, "1e-04"},
    {"1e-07", kRefused, kRefused, kKept},
    {"-2.5e-300", kRefused, kRefused, kKept},
    {"5e-324", kRefused, kRefused, kKept},
    {"1.7976931348623157e+308", kRefused, kRefused, kKept},
    {"1e400", kRefused, kRefused, kOutOfRange},
    {"-1e400", kRefused, kRefused, kOutOfRange},
    {"1,5", kRefused, kRefused, kRefused},
    {"nan", kRefused, kRefused, kRefused},
    {"-inf", kRefused, kRefused, kRefused},
    {"infinity", kRefused, kRefused, kRefused},
    {"0x10", kRefused, kRefused, kRefused},
    {"1e", kRefused, kRefused, kRefused},
    {"1_000", kRefused, kRefused, kRefused},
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
  return type == ValueType::kInt64 ? c.asInt64 : c.asDouble;
}

std::string WithText(const char* message, const std::string& text) {
  std::string filled = message;
  return filled.replace(filled.find('$'), 1, text);
}

// The --type that a refusal suggests, by the table's own verdicts: a
// number reads as decimal, an integer in a bool field as integer.
std::string Suggested(const TextCase& c, ValueType type) {
  const auto reads = [](Verdict v) { return v == kKept || v == kRead; };
  if (type == ValueType::kBool && reads(c.asInt64)) return "integer";
  return reads(c.asDouble) ? "decimal" : "string";
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The first type of bool, int64 and double that keeps the text, as the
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
    EXPECT_EQ(IsDoubleText(c.text), c.asDouble == kKept) << '"' << c.text << '"';
    ValueKinds kinds;
    kinds.Note(c.text);
    EXPECT_EQ(kinds.Type(false), InferredType(c)) << '"' << c.text << '"';
  }
}

// What the binding makes of a document: the document written back after a
// read, or why it did not read and where.
struct Outcome {
  bool read = false;
  std::string written;
  std::string error;
  std::string path;
};

Outcome ReadAndWrite(const std::string& xml) {
  Outcome outcome;
  try {
    outcome.written = values::WriteString(values::ReadString(xml));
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
      if (verdict == kKept || verdict == kRead) {
        const std::string back = verdict == kKept ? text : c.written;
        EXPECT_NE(outcome.written.find("<" + element + ">" + back + "</" + element + ">"),
                  std::string::npos)
            << what << ": " << (outcome.read ? "written as\n" + outcome.written : outcome.error);
      } else {
        const char* message = verdict == kRefused ? field.refused : field.outOfRange;
        const std::string advice = "; generate with --type /values/" + element + "=" +
                                   Suggested(c, field.type) + " to accept it";
        EXPECT_TRUE(EndsWith(outcome.error, ": " + WithText(message, text) + advice))
            << what << ": " << (outcome.read ? "read" : outcome.error);
        EXPECT_EQ(outcome.path, "/values/" + element) << what;
      }
    }
  }
}

}  // namespace
