// tessaform::Decimal through the binding of binding_samples/orders.xml,
// whose amount is one: a number read keeps the document's spelling until
// the program sets it, and compares as the number it is.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "OrdersBinding.h"

namespace {

using tessaform::Decimal;

static_assert(sizeof(Decimal) <= sizeof(double) + sizeof(void*), "a double and a pointer");

Decimal ReadAmount(const std::string& text) {
  return orders::ReadString("<orders xmlns='urn:example:orders'><order id='1'><customer/><amount>" +
                            text + "</amount></order></orders>")
      .order.at(0)
      .amount;
}

// The text of <amount> in the written document.
std::string WrittenAmount(const Decimal& amount) {
  orders::Orders document;
  document.order.push_back({1, std::nullopt, "", amount, {}, std::nullopt});
  const std::string written = orders::WriteString(document);
  const std::size_t start = written.find("<amount>") + 8;
  return written.substr(start, written.find("</amount>") - start);
}

struct SpellingCase {
  const char* text;
  double number;
  bool shortest;  // as std::to_chars writes the number
};

TEST(DecimalTest, ReadValueIsWrittenAsTheDocumentSpelledIt) {
  const SpellingCase cases[] = {
      {"47.376900", 47.3769, false},
      {"+1", 1, false},
      {".5", 0.5, false},
      {"1e5", 100000, false},
      {"-0.0", -0.0, false},
      {"0.030", 0.03, false},
      {"409.0", 409, false},
      {"1E+20", 1e20, false},
      {"0.5", 0.5, true},
      {"1e+20", 1e20, true},
      {"-0", -0.0, true},
      {"12", 12, true},
      {"0.00001", 1e-5, false},
      {"0.0001234", 0.0001234, true},
  };
  for (const SpellingCase& c : cases) {
    const Decimal read = ReadAmount(c.text);
    EXPECT_EQ(read.value(), c.number) << c.text;
    EXPECT_EQ(std::signbit(read.value()), std::signbit(c.number)) << c.text;
    EXPECT_EQ(read.spelling(), c.shortest ? "" : c.text) << "only another form costs memory";
    EXPECT_EQ(WrittenAmount(read), c.text);
  }
}

// A decimal of any form, drawn at random: a sign or none, an integer part
// of up to 17 digits, a fraction of up to 17 that often ends in zeros, and an
// exponent now and then.
std::string RandomDecimal(std::mt19937& random) {
  const auto below = [&random](int n) { return std::uniform_int_distribution<>(0, n - 1)(random); };
  const auto digits = [&below](int count) {
    std::string drawn;
    for (int i = 0; i < count; ++i) drawn += static_cast<char>('0' + below(10));
    return drawn;
  };
  const char* const signs[] = {"", "-", "+"};
  std::string text = signs[below(3)];
  const int integerDigits = below(18);
  if (integerDigits > 0) text += static_cast<char>('1' + below(9)) + digits(integerDigits - 1);
  if (integerDigits == 0 || below(4) > 0) {
    text += integerDigits == 0 && below(2) ? "0." : ".";
    text += digits(1 + below(17)) + std::string(below(2) * below(3), '0');
  }
  if (below(4) == 0)
    text += std::string(below(2) ? "e" : "E") + signs[below(3)] + digits(1 + below(2));
  return text;
}

// The writer's verdict, std::to_chars, on every text: a spelling is kept
// exactly where the shortest form differs from the text.
TEST(DecimalTest, KeepsASpellingExactlyWhereTheShortestFormDiffers) {
  std::mt19937 random(20270101);
  for (int i = 0; i < 20000; ++i) {
    const std::string text = RandomDecimal(random);
    const Decimal read = ReadAmount(text);
    char shortest[32];
    char* end = std::to_chars(std::begin(shortest), std::end(shortest), read.value()).ptr;
    EXPECT_EQ(read.spelling().empty(), std::string(shortest, end) == text) << text;
    EXPECT_EQ(WrittenAmount(read), text);
  }
}

TEST(DecimalTest, ValueSetByTheProgramIsWrittenInTheShortestForm) {
  Decimal amount = ReadAmount("47.376900");
  amount = 47.3769;  // the same number
  EXPECT_EQ(amount.spelling(), "");
  EXPECT_EQ(WrittenAmount(amount), "47.3769");
  amount = ReadAmount("+3");
  amount = 3;
  EXPECT_EQ(WrittenAmount(amount), "3");
  amount = 2.5f;
  EXPECT_EQ(WrittenAmount(amount), "2.5");
  amount = std::int64_t{-9007199254740993};  // the nearest double is ...992
  EXPECT_EQ(WrittenAmount(amount), "-9007199254740992");
  EXPECT_EQ(WrittenAmount(Decimal()), "0");
  EXPECT_EQ(WrittenAmount(1e-7), "1e-07");
}

TEST(DecimalTest, CopiesKeepTheSpellingAndStandAlone) {
  const Decimal read = ReadAmount("0.50");
  Decimal copy(read);
  Decimal assigned = 1;
  assigned = read;
  EXPECT_EQ(WrittenAmount(copy), "0.50");
  EXPECT_EQ(WrittenAmount(assigned), "0.50");
  copy = 0.5;
  EXPECT_EQ(WrittenAmount(read), "0.50") << "a copy holds a spelling of its own";
  const Decimal& same = assigned;
  assigned = same;
  EXPECT_EQ(WrittenAmount(assigned), "0.50");
  const Decimal moved = std::move(assigned);
  EXPECT_EQ(WrittenAmount(moved), "0.50");
  std::vector<Decimal> grown;
  for (int i = 0; i < 100; ++i) grown.push_back(read);  // moved as the vector grows
  EXPECT_EQ(WrittenAmount(grown.front()), "0.50");
  EXPECT_EQ(WrittenAmount(grown.back()), "0.50");
}

TEST(DecimalTest, ComparesAsTheNumberItHolds) {
  const Decimal half = ReadAmount("0.50");
  EXPECT_TRUE(half == Decimal(0.5));
  EXPECT_TRUE(half == ReadAmount(".5"));
  EXPECT_TRUE(half == 0.5);
  EXPECT_TRUE(0.5 == half);
  EXPECT_TRUE(half != 1);
  EXPECT_TRUE(half < 1);
  EXPECT_TRUE(half > std::int64_t{0});
  EXPECT_TRUE(half <= 0.5f);
  EXPECT_TRUE(ReadAmount("3.0") == 3);
  EXPECT_TRUE(ReadAmount("-0.0") == 0);
  EXPECT_TRUE(std::optional<Decimal>(half) == 0.5);
  EXPECT_TRUE(std::optional<Decimal>(half) != std::optional<Decimal>(1.5));
  EXPECT_TRUE((std::vector<Decimal>{half, 2}) == (std::vector<Decimal>{0.5, ReadAmount("2.00")}));
  EXPECT_FALSE((std::vector<Decimal>{half}) == (std::vector<Decimal>{0.25}));
  const double sum = half + 1;
  EXPECT_EQ(sum, 1.5);
}

TEST(DecimalTest, NumberThatIsNotFiniteIsNotWritten) {
  for (const double number :
       {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(WrittenAmount(number), tessaform::WriteError) << number;
  }
}

}  // namespace

// Texts of up to 17 digits, a point anywhere or none, maybe a '-' and
// leading zeros: each reads to the double that from_chars gives, keeps its
// spelling exactly where to_chars writes that double otherwise, and an
// integer reads where from_chars reads it whole and it has no leading zero.
TEST(DecimalTest, NumbersReadAsFromCharsReadsThem) {
  std::mt19937_64 random(26);
  for (int round = 0; round < 200000; ++round) {
    std::string text = random() % 3 == 0 ? "-" : "";
    const int digits = 1 + static_cast<int>(random() % 17);
    const int point = static_cast<int>(random() % (digits + 2)) - 1;  // -1: none
    for (int i = 0; i < digits; ++i) {
      if (i == point) text += '.';
      text += static_cast<char>('0' + (i == 0 && random() % 4 != 0 ? 1 + random() % 9 : random() % 10));
    }
    if (point == digits) text += '.';

    const std::string_view unsignedText = std::string_view(text).substr(text[0] == '-' ? 1 : 0);
    double expected = 0;
    // No leading zero but a lone one; ".5" and "5." are numbers.
    const std::string_view integerPart = unsignedText.substr(0, unsignedText.find('.'));
    const bool wellFormed = integerPart.size() <= 1 || integerPart[0] != '0';
    std::from_chars(text.data(), text.data() + text.size(), expected);
    Decimal decimal;
    const auto fault = tessaform::detail::ReadDecimal(text, decimal);
    ASSERT_EQ(fault == tessaform::detail::ValueFault::kNone, wellFormed) << text;
    if (wellFormed) {
      ASSERT_EQ(decimal.value(), expected) << text;
      ASSERT_EQ(std::signbit(decimal.value()), std::signbit(expected)) << text;
      char buffer[32];
      const std::string shortest(buffer, std::to_chars(buffer, buffer + 32, expected).ptr);
      ASSERT_EQ(decimal.spelling(), shortest == text ? "" : text) << text;
    }

    if (point >= 0 && point < digits) continue;
    std::int64_t integer = 0;
    std::int64_t expectedInteger = 0;
    const std::string whole = text.back() == '.' ? text.substr(0, text.size() - 1) : text;
    const auto [end, problem] =
        std::from_chars(whole.data(), whole.data() + whole.size(), expectedInteger);
    const std::string_view magnitude = std::string_view(whole).substr(whole[0] == '-' ? 1 : 0);
    const bool canonical = (magnitude == "0" || magnitude[0] != '0') && whole != "-0";
    const auto integerFault = tessaform::detail::ReadInt64(whole, integer);
    ASSERT_EQ(integerFault == tessaform::detail::ValueFault::kNone,
              canonical && problem == std::errc() && end == whole.data() + whole.size())
        << whole;
    if (integerFault == tessaform::detail::ValueFault::kNone) {
      ASSERT_EQ(integer, expectedInteger) << whole;
    }
  }
}
