/*
 * Checks how a template becomes generated text: line feeds turn into CR LF, and holes written as
 * $name$ are filled from texts or callbacks. The table passes its values as file variables and
 * makes a single Emit call. The callback tests nest Emit calls on one printer, so that indentation
 * and variables of the outer call are still in force in the inner one. The remaining tests cover
 * the text buffer and the errors for broken holes.
 */
#include "emit/code_printer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// `vars` goes to the constructor and `text` to one Emit call. `expected` spells out each CR, since
// the comparison is exact.
struct PrintCase {
  const char* name;
  CodePrinter::FileVars vars;
  std::string text;
  std::string expected;
};

// Names the case in a failure message.
void PrintTo(const PrintCase& c, std::ostream* out) { *out << c.name; }

class CodePrinterTest : public testing::TestWithParam<PrintCase> {};

TEST_P(CodePrinterTest, FillsTheTemplate) {
  CodePrinter printer(GetParam().vars);
  printer.Emit(GetParam().text);
  EXPECT_EQ(printer.Text(), GetParam().expected);
}

// A hole is a block when only indentation shares its line. With an empty x, the line "\t$x$"
// vanishes, while "\t$x$;" stays as "\t;". A block repeats the indentation before each line of its
// text except an empty one, so "a;\n\nb;" gets no tab on its middle line. Filled-in text is not
// searched for holes again: a value of $T$ comes out as it is.
INSTANTIATE_TEST_SUITE_P(
    Templates, CodePrinterTest,
    testing::Values(
        PrintCase{"LineFeedsBecomeCrLf", {}, "a\nb\n\nc", "a\r\nb\r\n\r\nc"},
        PrintCase{"HolesTakeTheirTextAsItIs",
                  {{"T", "Item"}, {"v", "$T$"}},
                  "\t$T$ a$T$ = $v$;\n",
                  "\tItem aItem = $T$;\r\n"},
        PrintCase{"LineFeedsInAHoleBecomeCrLf", {{"x", "1\n2"}}, "a$x$b\n", "a1\r\n2b\r\n"},
        PrintCase{"IndentationBeforeTextIsNoBlock",
                  {{"x", "a\nb"}},
                  " \t$x$;\n",
                  " \ta\r\nb;\r\n"},
        PrintCase{"EmptyHoleInALineKeepsTheLine", {{"x", ""}}, "[$x$]\n\t$x$;\n", "[]\r\n\t;\r\n"},
        PrintCase{"BlockTextTakesTheLinesIndentation",
                  {{"x", "a;\n\nb;"}},
                  "{\n\t$x$\n}\n",
                  "{\r\n\ta;\r\n\r\n\tb;\r\n}\r\n"},
        PrintCase{"BlockIndentationMayMixSpacesAndTabs",
                  {{"x", "a\nb"}},
                  "{\n \t$x$\n}\n",
                  "{\r\n \ta\r\n \tb\r\n}\r\n"},
        PrintCase{"LineOfIndentationOnlyStays", {}, " \t\n", " \t\r\n"},
        PrintCase{"EmptyBlockTextRemovesItsLine", {{"x", ""}}, "{\n\t$x$\n}\n", "{\r\n}\r\n"},
        PrintCase{"BlockOnTheLastLineLeavesItOpen", {{"x", "end"}}, "a\n$x$", "a\r\nend"}),
    [](const testing::TestParamInfo<PrintCase>& info) { return info.param.name; });

// The body hole adds one tab and the inner hole another, so x; and y; end up behind two.
TEST(CodePrinterCallbackTest, NestedBlocksAddTheirIndentation) {
  CodePrinter p;
  p.Emit({{"body",
           [&] {
             // The callback writes to the same printer while the outer Emit is still running, so
             // it must capture the printer by reference.
             p.Emit({{"inner", [&] { p.Emit("x;\ny;\n"); }}}, "if (a)\n{\n\t$inner$\n}\n");
           }}},
         "void f()\n{\n\t$body$\n}\n");
  EXPECT_EQ(p.Text(), "void f()\r\n{\r\n\tif (a)\r\n\t{\r\n\t\tx;\r\n\t\ty;\r\n\t}\r\n}\r\n");
}

TEST(CodePrinterCallbackTest, BlockThatEmitsNothingRemovesItsLine) {
  CodePrinter p;
  p.Emit({{"c", [] {}}}, "a\n\t$c$\nb\n");
  EXPECT_EQ(p.Text(), "a\r\nb\r\n");
}

TEST(CodePrinterCallbackTest, InnerVariablesHideOuterOnesAndFileVariablesComeLast) {
  // T has three values here. The callback sees Outer until its own call sets Inner, Outer is back
  // once that call returns, and FileT is found when no call is running.
  CodePrinter p({{"N", "File"}, {"T", "FileT"}});
  p.Emit({{"T", "Outer"},
          {"c",
           [&] {
             p.Emit("$N$ $T$\n");
             p.Emit({{"T", "Inner"}}, "$T$\n");
           }}},
         "$c$\n$T$\n");
  p.Emit("$T$\n");
  EXPECT_EQ(p.Text(), "File Outer\r\nInner\r\nOuter\r\nFileT\r\n");
}

// A callback is the caller's object itself: what it keeps between calls stays
// the caller's, and a const one runs too.
TEST(CodePrinterCallbackTest, RunsTheCallersCallableNotACopy) {
  struct Counter {
    int runs = 0;
    void operator()() { ++runs; }
  } counter;
  const auto constant = [] {};
  CodePrinter p;
  // The name c occurs in three holes, two within the first line and one as a block of its own,
  // hence three runs.
  p.Emit({{"c", counter}, {"k", constant}}, "$c$$k$$c$\n\t$c$\n");
  EXPECT_EQ(counter.runs, 3);
}

TEST(CodePrinterBufferTest, WritesIntoTheRoomItWasGivenAndHandsItOver) {
  const std::string line = "abcdefghijklmnopqrstuvwxyz\n";  // 28 bytes written with its CR
  CodePrinter p({}, 4 * 28);
  // Taken before anything is emitted. If the string had to grow, its text would move and this
  // address would no longer match.
  const char* const room = p.Text().data();
  for (int i = 0; i < 4; ++i) p.Emit(line);
  EXPECT_EQ(p.Text().data(), room);
  // The address also survives the handover, so the text is moved out and not copied. A string
  // short enough to be stored inside its object could not show this.
  const std::string text = p.TakeText();
  EXPECT_EQ(text.data(), room);
  EXPECT_EQ(text.size(), 4u * 28u);
}

TEST(CodePrinterErrorTest, HoleWithoutValueOrEndThrows) {
  CodePrinter p;
  EXPECT_THROW(p.Emit("a $missing$\n"), std::logic_error);
  // The dollar sign opens a hole that no second one closes.
  EXPECT_THROW(p.Emit("a $open\n"), std::logic_error);
  // A failed call forgets its variables.
  EXPECT_THROW(p.Emit({{"x", "1"}, {"c", [&] { p.Emit("$missing$"); }}}, "$c$"), std::logic_error);
  // The failed call had set x, so this would print 1 if its variables were still in place.
  EXPECT_THROW(p.Emit("$x$"), std::logic_error);
}

}  // namespace
