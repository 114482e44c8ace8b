/*
 * Checks how ParserName derives a parser's name from a file path. It takes what follows the last
 * separator, cuts it at the first dot, lowers it, raises a first letter from a to z and appends
 * Parser. The rows cover both kinds of separator, dots in directory names, names with nothing
 * before the dot, and letters outside ASCII.
 */
#include "model/parser_name.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
  const char* path;
  const char* parserName;
};

// The path identifies the case in the output; it could not be part of a test name, as it holds
// separators and dots.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.path; }

class ParserNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(ParserNameTest, DerivesParserNameFromFileStem) {
  EXPECT_EQ(ParserName(GetParam().path), GetParam().parserName) << GetParam().path;
}

// D:\\work\\my.settings.xml gives my.settings.xml, then my, then MyParser. The dot in old.data is
// left out of account because the directory goes first. An empty stem is accepted: .hidden.xml and
// trailing/ both give just Parser. The result need not be a C++ identifier, since my-data keeps
// its hyphen and 3d_model its leading digit. The literal before COLE is split because C is a hex
// digit and would join the escape.
INSTANTIATE_TEST_SUITE_P(Paths, ParserNameTest,
                         testing::Values(NameCase{"C:\\data\\Config.XML", "ConfigParser"},
                                         NameCase{"D:\\work\\my.settings.xml", "MyParser"},
                                         NameCase{"C:\\old.data\\ORDERS", "OrdersParser"},
                                         NameCase{"books.xml", "BooksParser"},
                                         NameCase{".\\books.xml", "BooksParser"},
                                         NameCase{"C:\\data\\XMLConfig.xml", "XmlconfigParser"},
                                         NameCase{"C:\\data\\3d_model.xml", "3d_modelParser"},
                                         NameCase{"C:\\data\\.hidden.xml", "Parser"},
                                         NameCase{"C:\\data\\my-data.xml", "My-dataParser"},
                                         // Both separators end a directory.
                                         NameCase{"C:\\data\\sub/books.xml", "BooksParser"},
                                         NameCase{"/tmp/config.xml", "ConfigParser"},
                                         NameCase{"dir.v2/sub\\Report.final.xml", "ReportParser"},
                                         NameCase{"trailing/", "Parser"},
                                         // Lower-casing covers every letter; raising only a to z.
                                         NameCase{"\xC3\x89"
                                                  "COLE.xml",
                                                  "\xC3\xA9"
                                                  "coleParser"},
                                         NameCase{"_ID.xml", "_idParser"},
                                         NameCase{"ma\xC3\x8EtRE.xml", "Ma\xC3\xAEtreParser"}));

}  // namespace
