// What the loader makes of a sample, seen through a run: every character of
// a well-formed document reaches the dump, and only a document that is not
// well-formed (or breaks a namespace rule or a limit) fails to load.

#include <gtest/gtest.h>

#include <algorithm>

#include "support/test_support.h"

namespace {

const char kLoadFailure[] = "Fail to load XML Doc !\n\n";

struct LoadCase {
  const char* name;
  std::string xml;
  std::string out;  // the dump, or the message
  int status;
  std::string stem = "sample";  // the sample's file name is this and ".xml"
  // The generated files' name without extension, written after status 0.
  std::string parser = "SampleParser";
};

void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

class SampleLoadingTest : public testing::TestWithParam<LoadCase> {};

TEST_P(SampleLoadingTest, DumpsEveryCharacterOrRefusesWhatIsNotWellFormed) {
  const LoadCase& c = GetParam();
  TempDir dir;
  dir.Write(c.stem + ".xml", c.xml);
  const RunResult result = RunProgram(TESSAFORM_EXE, {c.stem + ".xml"}, dir.path());
  EXPECT_EQ(result.out, c.out);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.status, c.status);
  std::vector<std::string> files{c.stem + ".xml"};
  if (c.status == 0) files.insert(files.end(), {c.parser + ".cpp", c.parser + ".h"});
  std::sort(files.begin(), files.end());
  EXPECT_EQ(ListDir(dir.path()), files);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, SampleLoadingTest,
    testing::Values(
        // Line ends are normalised where they are read from the file, and
        // nothing else changes.
        LoadCase{"WhiteSpaceBeforeLf", "<r><a> \nt</a></r>", "/r/a\n \nt\n", 0},
        LoadCase{"WhiteSpaceBeforeCrLf", "<r><a> \r\nt</a></r>", "/r/a\n \nt\n", 0},
        LoadCase{"WhiteSpaceBeforeCr", "<r><a>\t\rt</a></r>", "/r/a\n\t\nt\n", 0},
        // Indentation is dropped; white space that text follows, even after
        // a line end or before an entity's text, is kept.
        LoadCase{"IndentedWithCrLf", "<r>\r\n  <a>t</a>\r\n  <b>u</b>\r\n</r>",
                 "/r/a\nt\n/r/b\nu\n", 0},
        LoadCase{"WhiteSpaceBeforeAComment", "<r><a> \r\n <!--c-->t</a></r>",
                 "/r/a/#comment\nc\n/r/a\nt\n", 0},
        LoadCase{"WhiteSpaceBeforeAnEntity", "<!DOCTYPE r [<!ENTITY e 'x'>]><r><a> \r\n&e;</a></r>",
                 "/r/a\n \nx\n", 0},
        LoadCase{"CrFromAReference", "<r><a>x&#13;y</a></r>", "/r/a\nx\ry\n", 0},
        LoadCase{"CrFromAnEntityValue", "<!DOCTYPE r [<!ENTITY e \"&#13;\">]><r><a>x&e;y</a></r>",
                 "/r/a\nx\ry\n", 0},
        LoadCase{"CrLfFromAnEntityValue",
                 "<!DOCTYPE r [<!ENTITY e \"1&#13;&#10;2\">]><r><a>&e;</a><b>&e;</b></r>",
                 "/r/a\n1\r\n2\n/r/b\n1\r\n2\n", 0},
        LoadCase{"AdjacentCdataSections", "<r><a><![CDATA[x]]><![CDATA[y]]></a></r>",
                 "/r/a/#cdata-section\nx\n/r/a/#cdata-section\ny\n", 0},
        LoadCase{"CdataSectionsAroundText", "<r><a><![CDATA[x]]>t<![CDATA[y]]><![CDATA[]]></a></r>",
                 "/r/a/#cdata-section\nx\n/r/a\nt\n/r/a/#cdata-section\ny\n"
                 "/r/a/#cdata-section\n\n",
                 0},
        // The DOM does not validate: validity errors are no reason to refuse.
        LoadCase{"DuplicateXmlId", "<r><a xml:id=\"x\"/><b xml:id=\"x\"/></r>", "/r/a\n\n/r/b\n\n",
                 0},
        LoadCase{"DuplicateDeclaredId",
                 "<!DOCTYPE r [<!ATTLIST a id ID #IMPLIED>]><r><a id=\"x\"/><a id=\"x\"/></r>",
                 "/r/a\n\n/r/a\n\n", 0},
        LoadCase{"XmlIdThatIsNoName", "<foo xml:id=\"23\"/>", "", 0},
        LoadCase{"SystemLiteralThatIsNoUri", "<!DOCTYPE r [<!ENTITY e SYSTEM \"a b%zz\">]><r>1</r>",
                 "/r\n1\n", 0},
        LoadCase{"UndeclaredElement", "<!DOCTYPE r [<!ELEMENT r EMPTY>]><r><a>1</a></r>",
                 "/r/a\n1\n", 0},
        // An undeclared entity is a well-formedness error only without an
        // external subset or a parameter entity reference, or under
        // standalone="yes".
        LoadCase{"UndeclaredEntityBesideUnreadExternalDtd",
                 "<!DOCTYPE r SYSTEM \"missing.dtd\"><r><a>&u;</a></r>", "/r/a\n\n", 0},
        LoadCase{"UndeclaredEntityWithoutDtd", "<r><a>&u;</a></r>", kLoadFailure, 1},
        LoadCase{"UndeclaredEntityBesideUnreadParameterEntity",
                 "<!DOCTYPE r [<!ENTITY % p SYSTEM \"x.mod\"> %p;]><r><a>x&e;y</a></r>",
                 "/r/a\nxy\n", 0},
        LoadCase{"UndeclaredEntityInAttributeBesideUnreadParameterEntity",
                 "<!DOCTYPE r [<!ENTITY % p SYSTEM \"x.mod\"> %p;]><r><a b=\"x&e;y\">1</a></r>",
                 "/r/a\n1\n", 0},
        LoadCase{"UndeclaredEntityBesideUnreferencedParameterEntity",
                 "<!DOCTYPE r [<!ENTITY % p SYSTEM \"x.mod\">]><r><a>x&e;y</a></r>", kLoadFailure,
                 1},
        LoadCase{"UndeclaredEntityBesideUnreadParameterEntityUnderStandalone",
                 "<?xml version=\"1.0\" standalone=\"yes\"?>"
                 "<!DOCTYPE r [<!ENTITY % p SYSTEM \"x.mod\"> %p;]><r><a>x&e;y</a></r>",
                 kLoadFailure, 1},
        LoadCase{"UndeclaredEntityUnderStandalone",
                 "<?xml version=\"1.0\" standalone=\"yes\"?>"
                 "<!DOCTYPE r SYSTEM \"missing.dtd\"><r><a>&u;</a></r>",
                 kLoadFailure, 1},
        LoadCase{"StandaloneEntityDeclaredInParameterEntity",
                 "<?xml version=\"1.0\" standalone=\"yes\"?>"
                 "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY e 'v'>\">%p;]><r>&e;</r>",
                 kLoadFailure, 1},
        LoadCase{"StandaloneEntityDeclaredAlsoDirectly",
                 "<?xml version=\"1.0\" standalone=\"yes\"?>"
                 "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY e 'v'>\">%p;<!ENTITY e 'w'>]><r>&e;</r>",
                 "/r\nv\n", 0},
        LoadCase{"EntityDeclaredInParameterEntity",
                 "<!DOCTYPE r [<!ENTITY % p \"<!ENTITY e 'v'>\">%p;]><r>&e;</r>", "/r\nv\n", 0},
        // Namespace errors refuse the document, as the platform's DOM does.
        LoadCase{"UndeclaredPrefix", "<r><x:a/></r>", kLoadFailure, 1},
        LoadCase{"NameWithTwoColons", "<r xmlns:a=\"urn:a\"><a:b:c/></r>", kLoadFailure, 1},
        LoadCase{"ReboundXmlPrefix", "<r xmlns:xml=\"urn:x\"/>", kLoadFailure, 1},
        // The temporary file fits wherever the final name fits.
        LoadCase{"LongOutputNames", "<r><a>1</a></r>", "/r/a\n1\n", 0, std::string(235, 'n'),
                 "N" + std::string(234, 'n') + "Parser"}),
    [](const testing::TestParamInfo<LoadCase>& info) { return info.param.name; });

}  // namespace
