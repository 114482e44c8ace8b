/*
 * Checks how SafeIdentifier turns a name into one that can stand in C++ source. Each table row
 * pairs an input with the exact text expected, and one parameterised test compares the two. The
 * rows show three outcomes: a name is kept, single bytes become underscores, or an underscore is
 * appended to a name that C++ or its headers already use.
 */
#include "model/identifiers.h"

#include <gtest/gtest.h>

namespace {

struct IdentifierCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold only
  // ASCII letters, digits and underscores.
  const char* name;
  std::string input;
  std::string safe;
};

// googletest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// the struct. Without it a failing case would be shown as the raw bytes of the object.
void PrintTo(const IdentifierCase& c, std::ostream* out) { *out << c.name; }

class SafeIdentifierTest : public testing::TestWithParam<IdentifierCase> {};

TEST_P(SafeIdentifierTest, KeepsWhatCompilesAndReplacesTheRest) {
  EXPECT_EQ(SafeIdentifier(GetParam().input), GetParam().safe);
}

// Replacement counts bytes, not characters: in "a\xE5\x90" the two bytes of the cut-off sequence
// give two underscores, hence "a__". A name that is already taken gets its underscore at the end,
// so "public" becomes "public_". Some literals are split because a hex escape takes in every hex
// digit that follows: "\xA2" joined to "b" would be read as one escape.
INSTANTIATE_TEST_SUITE_P(
    Names, SafeIdentifierTest,
    testing::Values(IdentifierCase{"Plain", "Item_2", "Item_2"},
                    IdentifierCase{"Hyphen", "my-field", "my_field"},
                    IdentifierCase{"Prefix", "xsl:import", "xsl_import"},
                    IdentifierCase{"Dot", "a.b", "a_b"},
                    IdentifierCase{"CommentName", "#comment", "_comment"},
                    IdentifierCase{"CdataName", "#cdata-section", "_cdata_section"},
                    IdentifierCase{"LineFeedSuffix", "Item\n", "Item_"},
                    IdentifierCase{"Keyword", "public", "public_"},
                    IdentifierCase{"AlternativeToken", "and", "and_"},
                    IdentifierCase{"Cxx20Keyword", "requires", "requires_"},
                    IdentifierCase{"TypeOfTheHeaders", "string", "string_"},
                    IdentifierCase{"NullMacro", "NULL", "NULL_"},
                    IdentifierCase{"KeywordCaseDiffers", "Public", "Public"},
                    IdentifierCase{"KeywordMadeBySafeForm", "a-nd", "a_nd"},
                    IdentifierCase{"LatinLetters", "Élément", "Élément"},
                    IdentifierCase{"Ideographs", "名前", "名前"},
                    // U+2022 BULLET is no identifier character: each of its three bytes goes.
                    IdentifierCase{"Symbol",
                                   "a\xE2\x80\xA2"
                                   "b",
                                   "a___b"},
                    IdentifierCase{"InvalidUtf8", "a\xC3(", "a__"},
                    IdentifierCase{"Truncated", "a\xE5\x90", "a__"},
                    // A combining acute accent may not start a name, and after a letter
                    // it could leave NFC, which g++ warns about.
                    IdentifierCase{"CombiningMarkFirst",
                                   "\xCC\x81"
                                   "a",
                                   "__a"},
                    IdentifierCase{"CombiningMarkAfterLetter", "e\xCC\x81", "e__"},
                    // U+00B7 MIDDLE DOT continues a name but does not start one.
                    IdentifierCase{"MiddleDot",
                                   "a\xC2\xB7"
                                   "b",
                                   "a\xC2\xB7"
                                   "b"},
                    IdentifierCase{"MiddleDotFirst",
                                   "\xC2\xB7"
                                   "b",
                                   "__b"}),
    [](const testing::TestParamInfo<IdentifierCase>& info) { return info.param.name; });

}  // namespace
