#include "binding/binding_model.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/test_support.h"

namespace {

const char* ValueName(ValueType type) {
  switch (type) {
    case ValueType::kBool:
      return "bool";
    case ValueType::kInt64:
      return "int";
    case ValueType::kDouble:
      return "decimal";
    case ValueType::kString:
      break;
  }
  return "string";
}

// A field as "@member:type?" for an optional attribute, "member:Type[]" for
// a list of structs, and so on.
std::string Describe(const Binding& binding, const BoundField& field) {
  std::string text = field.kind == BoundField::Kind::kAttribute ? "@" : "";
  text += field.member + ":";
  text += field.type >= 0 ? binding.types[static_cast<std::size_t>(field.type)].name
                          : ValueName(field.valueType);
  if (field.optional) text += "?";
  if (field.repeated) text += "[]";
  return text;
}

// The types in their order, as "Name{field field}", separated by spaces.
std::string Describe(const Binding& binding, bool sortFields = false) {
  std::string text;
  for (const BoundType& type : binding.types) {
    std::vector<std::string> fields;
    for (const BoundField& field : type.fields) fields.push_back(Describe(binding, field));
    if (sortFields) std::sort(fields.begin(), fields.end());
    if (!text.empty()) text += " ";
    text += type.name + "{";
    for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? " " : "") + fields[i];
    text += "}";
  }
  return text;
}

Binding BindingOf(const std::vector<std::string>& samples, const BindingOptions& options = {}) {
  TempDir dir;
  std::vector<TypedSample> files;
  for (std::size_t i = 0; i < samples.size(); ++i)
    files.push_back({dir.Write("sample" + std::to_string(i) + ".xml", samples[i]), std::nullopt});
  return MakeBinding(ReadSampleShapes(files), files.front().name, options);
}

BindingOptions ListsOf(std::vector<std::string> paths) {
  BindingOptions options;
  options.lists = std::move(paths);
  return options;
}

BindingOptions StringsOnly() {
  BindingOptions options;
  options.stringsOnly = true;
  return options;
}

struct ShapeCase {
  const char* name;
  std::vector<std::string> samples;
  std::string types;
  BindingOptions options = {};
};

void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class BindingShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(BindingShapeTest, GivesTheTypesOfTheRules) {
  EXPECT_EQ(Describe(BindingOf(GetParam().samples, GetParam().options)), GetParam().types);
}

// The same samples in the other order give the same types, but for the
// order of the fields.
TEST_P(BindingShapeTest, DoesNotDependOnTheOrderOfTheSamples) {
  std::vector<std::string> reversed = GetParam().samples;
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(Describe(BindingOf(reversed, GetParam().options), true),
            Describe(BindingOf(GetParam().samples, GetParam().options), true));
}

INSTANTIATE_TEST_SUITE_P(
    Samples, BindingShapeTest,
    testing::Values(
        ShapeCase{"RepeatedChildIsAVector", {"<r><a>1</a><a>2</a></r>"}, "R{a:int[]}"},
        ShapeCase{"ChildOfItsPluralIsAVector",
                  {"<r><items><item>x</item></items></r>"},
                  "Items{item:string[]} R{items:Items}"},
        ShapeCase{"OneRecordInOneSampleStaysAVector",
                  {"<r><e><a>1</a></e><e><a>2</a></e></r>", "<r><e><a>3</a></e></r>"},
                  "E{a:int} R{e:E[]}"},
        ShapeCase{"MissingChildIsOptional",
                  {"<r><e><a>1</a><b>x</b></e><e><a>2</a></e></r>"},
                  "E{a:int b:string?} R{e:E[]}"},
        // A decimal in any spelling; integers beside decimals are decimals.
        ShapeCase{
            "ValueTypesAndWhereTheyFallBack",
            {"<r><e><b>true</b><i>-5</i><d>0.5</d><z>007</z><s>1.0</s><n>-0</n><m>65</m></e>"
             "<e><b>false</b><i>0</i><d>2</d><z>1</z><s>+.5e3</s><n>1</n><m>65cm</m></e></r>"},
            "E{b:bool i:int d:decimal z:string s:decimal n:decimal m:string} R{e:E[]}"},
        // Whole numbers past int64 stay strings: a double would round most of them.
        ShapeCase{"IntegerBeyondInt64",
                  {"<r><a>9223372036854775807</a><b>9223372036854775808</b>"
                   "<c>99999999999999999999</c><d>1.5</d><d>-9223372036854775809</d></r>"},
                  "R{a:int b:string c:string d:string[]}"},
        ShapeCase{"AttributesAndText",
                  {"<r><p n='1'>x</p><p n='2'/></r>"},
                  "P{@n:int text:string?} R{p:P[]}"},
        ShapeCase{"WhiteSpaceOnlyTextIsText", {"<r><a> </a></r>"}, "R{a:string}"},
        ShapeCase{
            "MixedContentIsMarkup", {"<r><p>one <b>two</b></p></r>"}, "P{markup:string} R{p:P}"},
        // Where there is no markup, the markup is empty.
        ShapeCase{"MixedContentThatSomeOccurrenceLacks",
                  {"<r><p>one <b>two</b></p><p/></r>"},
                  "P{markup:string} R{p:P[]}"},
        ShapeCase{"TwoPrefixesOfOneNamespaceAreOneName",
                  {"<r xmlns:a='urn:u' xmlns:b='urn:u'><a:x>1</a:x><b:x>2</b:x></r>"},
                  "R{x:int[]}"},
        ShapeCase{"NamesThatDifferOnlyByNamespaceStayApart",
                  {"<r xmlns:a='urn:1' xmlns:b='urn:2'><a:x>1</a:x><b:x>s</b:x></r>"},
                  "R{x:int x_2:string}"},
        ShapeCase{
            "AttributeAndChildOfOneName", {"<r id='1'><id>x</id></r>"}, "R{@id:int id_2:string}"},
        ShapeCase{"AttributeNamedLikeTheText",
                  {"<r><e text='a'>b</e></r>"},
                  "E{@text_2:string text:string} R{e:E}"},
        ShapeCase{"AttributeNamedLikeTheMarkup",
                  {"<r><p markup='a'>one <b>two</b></p></r>"},
                  "P{@markup_2:string markup:string} R{p:P}"},
        ShapeCase{"NamesThatAreNoIdentifiers",
                  {"<r><class>1</class><std>2</std><my-field>3</my-field><R>4</R></r>"},
                  "R{class_:int std_2:int my_field:int R_2:int}"},
        // M_SQRT1_2 is a macro of <cmath>.
        ShapeCase{"SuffixThatWouldMakeAMacro",
                  {"<r M_SQRT1='1'><M_SQRT1>x</M_SQRT1><EOF>2</EOF></r>"},
                  "R{@M_SQRT1:int M_SQRT1_3:string EOF_:int}"},
        ShapeCase{"RecursionReusesTheAncestorsType",
                  {"<r><n><v>1</v><n><v>2</v></n></n></r>"},
                  "N{v:int n:N[]} R{n:N}"},
        ShapeCase{"SameNameAndFieldsShareAType",
                  {"<r><a><item><id>1</id></item></a><b><item><id>2</id></item></b></r>"},
                  "Item{id:int} A{item:Item} B{item:Item} R{a:A b:B}"},
        ShapeCase{"ClashingTypesTakeTheirParentsName",
                  {"<r><a><item><id>1</id></item></a><b><item><n>x</n></item></b></r>"},
                  "AItem{id:int} A{item:AItem} BItem{n:string} B{item:BItem} R{a:A b:B}"},
        ShapeCase{"OptionalityKeepsTypesApart",
                  {"<r><a><item><n>1</n></item><item><n>2</n></item></a>"
                   "<b><item><n>3</n></item><item/></b></r>"},
                  "AItem{n:int} A{item:AItem[]} BItem{n:int?} B{item:BItem[]} R{a:A b:B}"},
        ShapeCase{"TypeNamedLikeAFunction",
                  {"<read><write a='1'/></read>"},
                  "ReadWrite{@a:int} Read_2{write:ReadWrite}"},
        ShapeCase{
            "SamplesMerge", {"<r><e>1</e></r>", "<r><e>x</e><f/></r>"}, "R{e:string f:string?}"},
        ShapeCase{"ListedPathIsAVector", {"<r><e>1</e></r>"}, "R{e:int[]}", ListsOf({"/r/e"})},
        ShapeCase{
            "StringsOnly", {"<r a='1'><e>true</e></r>"}, "R{@a:string e:string}", StringsOnly()}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

TEST(BindingSamplesTest, MustShareTheDocumentElement) {
  try {
    BindingOf({"<r/>", "<other/>"});
    FAIL() << "no failure";
  } catch (const SampleFailure& failure) {
    EXPECT_EQ(failure.line, 1);
    EXPECT_EQ(failure.message, "its document element <other> is not <r> as in the first sample");
    EXPECT_NE(failure.file.find("sample1.xml"), std::string::npos) << failure.file;
  }
}

struct BrokenCase {
  const char* name;
  const char* sample;
  int line;  // of libxml2's first error
};

void PrintTo(const BrokenCase& c, std::ostream* out) { *out << c.name; }

class BindingBrokenSampleTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(BindingBrokenSampleTest, TellsWhereItIsNotWellFormed) {
  try {
    BindingOf({GetParam().sample});
    FAIL() << "no failure";
  } catch (const SampleFailure& failure) {
    EXPECT_EQ(failure.line, GetParam().line);
    EXPECT_NE(failure.message, "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, BindingBrokenSampleTest,
    testing::Values(BrokenCase{"UnclosedElement", "<r>\n<a>\n</r>", 3},
                    // libxml2 goes on with blank text, but without the element.
                    BrokenCase{"DoubleHyphenInCommentBeforeTheElement", "<!--a--b--><r> </r>", 1}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return info.param.name; });

TEST(BindingNamesTest, FollowTheFirstSample) {
  const Binding binding =
      BindingOf({"<o:orders xmlns:o='urn:o' xmlns:x='urn:x'><o:order x:id='1'/></o:orders>"});
  EXPECT_EQ(binding.fileStem, "Sample0Binding");
  EXPECT_EQ(binding.cppNamespace, "sample0");
  const BoundType& order = binding.types.front();
  EXPECT_EQ(order.written, "o:order");
  EXPECT_EQ(order.fields.front().written, "x:id");
  ASSERT_EQ(binding.rootDeclarations.size(), 2u);
  EXPECT_EQ(binding.rootDeclarations[0].prefix, "o");
  EXPECT_EQ(binding.rootDeclarations[1].uri, "urn:x");
}

// Each list gets a function that reads a file and one that reads a text, by
// names that no type takes: here ReadEachEString is one.
TEST(BindingNamesTest, GiveEachStreamTwoFreeNames) {
  const Binding binding =
      BindingOf({"<r><e a='1'/><e a='2'/><f a='1'/><f a='2'/><read-each-e-string a='1'/></r>"});
  std::vector<std::string> names;
  for (const BoundStream& stream : binding.streams) {
    names.push_back(stream.function);
    names.push_back(stream.textFunction);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"ReadEachE_2", "ReadEachE_2String", "ReadEachF",
                                             "ReadEachFString"}));
}

struct NamespaceCase {
  const char* name;
  const char* sampleFile;
  const char* cppNamespace;  // the default one, from the file's stem
};

void PrintTo(const NamespaceCase& c, std::ostream* out) { *out << c.name; }

class BindingNamespaceTest : public testing::TestWithParam<NamespaceCase> {};

TEST_P(BindingNamespaceTest, ComesFromTheStem) {
  TempDir dir;
  const std::string path = dir.Write(GetParam().sampleFile, "<r/>");
  const Binding binding = MakeBinding(ReadSampleShapes({{path, std::nullopt}}), path, {});
  EXPECT_EQ(binding.cppNamespace, GetParam().cppNamespace);
  EXPECT_TRUE(IsNamespaceName(binding.cppNamespace));
}

INSTANTIATE_TEST_SUITE_P(
    Stems, BindingNamespaceTest,
    testing::Values(NamespaceCase{"Plain", "orders.xml", "orders"},
                    NamespaceCase{"NoIdentifier", "my-doc.xml", "my_doc"},
                    NamespaceCase{"TakenByTheCode", "std.xml", "std_binding"},
                    NamespaceCase{"StartsWithADigit", "3mf.xml", "binding_3mf"},
                    NamespaceCase{"NameOfAMacro", "EOF.xml", "EOF_"},
                    // Functions of <cstdlib> and <cmath>, a struct of <ctime>.
                    NamespaceCase{"NameOfACFunction", "system.xml", "system_binding"},
                    NamespaceCase{"NameOfAMathFunction", "log.xml", "log_binding"},
                    NamespaceCase{"NameOfACStruct", "tm.xml", "tm_binding"}),
    [](const testing::TestParamInfo<NamespaceCase>& info) { return info.param.name; });

TEST(BindingNamesTest, AcceptAsNamespaceOnlyIdentifiersOutsideTheCodesOwn) {
  const std::pair<const char*, bool> cases[] = {
      {"a", true},    {"a::b", true},       {"_x", true},    {"3mf", false},   {"a::3b", false},
      {"std", false}, {"tessaform", false}, {"a::", false},  {"", false},      {"a-b", false},
      {"EOF", false}, {"a::linux", false},  {"time", false}, {"a::time", true}};
  for (const auto& [name, valid] : cases) EXPECT_EQ(IsNamespaceName(name), valid) << name;
}

// The writer undeclares the default namespace for it.
TEST(BindingNamesTest, WriteElementsWithoutNamespaceWithoutPrefix) {
  const Binding binding = BindingOf({"<r xmlns='urn:r'><a xmlns=''>1</a></r>"});
  const BoundField& a = binding.types[binding.root].fields.front();
  EXPECT_EQ(a.written, "a");
  EXPECT_EQ(a.name.uri, "");
}

}  // namespace
