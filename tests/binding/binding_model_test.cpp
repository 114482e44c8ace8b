/*
 * Checks what sample XML documents become: struct types with their fields, names for the files and
 * the namespace, or a failure. In the shape and option tests, BindingOf writes the samples to
 * files, ReadSampleShapes merges them into one shape, and MakeBinding turns that shape, the sample
 * names and the options into a Binding. Describe flattens the types into one string, so a table
 * row is just XML beside the expected text. Tests of failures catch OptionFailure or SampleFailure
 * instead and look at its fields.
 */
#include "binding/binding_model.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/test_support.h"

namespace {

// These words are shorthand for the expected strings only. They differ from the words in the
// option messages, where kInt64 reads integer, not int.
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
  // The member is the C++ name after any renaming, not the XML name: an element id beside an
  // attribute id shows as id_2:string?.
  std::string text = field.kind == BoundField::Kind::kAttribute ? "@" : "";
  text += field.member + ":";
  // An index of 0 or more points into binding.types and names a struct; a negative one means a
  // plain value, whose type is then in valueType. The sign is tested first because the cast would
  // turn a negative index into a huge one.
  text += field.type >= 0 ? binding.types[static_cast<std::size_t>(field.type)].name
                          : ValueName(field.valueType);
  if (field.optional) text += "?";
  if (field.repeated) text += "[]";
  return text;
}

// The types in their order, as "Name{field field}", separated by spaces.
std::string Describe(const Binding& binding, bool sortFields = false) {
  // Types and fields keep the order they have in the binding, so a wrong order fails a comparison
  // just as a wrong type does. The expected strings list a struct before those that hold it, with
  // the document element's last; only a cycle has to break this, as in B{a:A[]} A{b:B[]}.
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

// The samples in the order given, named sample0.xml, sample1.xml, ...
Binding BindingOf(const std::vector<std::string>& samples, const BindingOptions& options = {}) {
  TempDir dir;
  std::vector<TypedSample> files;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // With no contents given, the reader opens the file at the path that Write returned. The same
    // paths go to MakeBinding in the same order, since the first one names the binding:
    // sample0.xml gives Sample0Binding.
    files.push_back({dir.Write("sample" + std::to_string(i) + ".xml", samples[i]), std::nullopt});
    names.push_back(files.back().name);
  }
  return MakeBinding(ReadSampleShapes(files), names, options);
}

// Paths run down from the document element by local names without prefixes, so /r/x reaches the x
// of every namespace under r.
BindingOptions ListsOf(std::vector<std::string> paths) {
  BindingOptions options;
  options.lists = std::move(paths);
  return options;
}

// Overrides the evidence: with /r/e/@a the attribute stays optional although all three e have it.
BindingOptions Optional(std::string path) {
  BindingOptions options;
  options.optionals = {std::move(path)};
  return options;
}

// Makes a field required where the samples give too little evidence. Only the last step is
// affected: /r/e/a makes a required in e and leaves e optional in r.
BindingOptions Required(std::string path) {
  BindingOptions options;
  options.requireds = {std::move(path)};
  return options;
}

// The path of an element means its own value. If the element is a struct with text, that is the
// text field: for an e with an attribute and the text 2, /r/e turns text:int? into text:string?.
BindingOptions TypeOf(std::string path, ValueType type) {
  BindingOptions options;
  options.types = {{std::move(path), type}};
  return options;
}

BindingOptions BothOptionalAndRequired(std::string optional, std::string required) {
  BindingOptions options;
  options.optionals = {std::move(optional)};
  options.requireds = {std::move(required)};
  return options;
}

// The order of the two entries shows in the failure: the message opens with the second and cites
// the first as the one that gave another type.
BindingOptions TwoTypes(std::string first, ValueType firstType, std::string second,
                        ValueType secondType) {
  BindingOptions options;
  options.types = {{std::move(first), firstType}, {std::move(second), secondType}};
  return options;
}

BindingOptions StringsOnly() {
  BindingOptions options;
  options.stringsOnly = true;
  return options;
}

// One row of the shape table. The name becomes part of a GoogleTest name, so it must be unique in
// its table and hold only letters, digits and underscores. The options stand last with a default,
// so that a row can leave them out.
struct ShapeCase {
  const char* name;
  std::vector<std::string> samples;
  std::string types;
  BindingOptions options = {};
};

// GoogleTest finds this function through the type of its argument, so it must stay in the
// namespace of ShapeCase. Without it, a failure would print the raw bytes of the row.
void PrintTo(const ShapeCase& c, std::ostream* out) { *out << c.name; }

class BindingShapeTest : public testing::TestWithParam<ShapeCase> {};

TEST_P(BindingShapeTest, GivesTheTypesOfTheRules) {
  EXPECT_EQ(Describe(BindingOf(GetParam().samples, GetParam().options)), GetParam().types);
}

// The same samples in the other order give the same types and fields, in
// the same order.
TEST_P(BindingShapeTest, DoesNotDependOnTheOrderOfTheSamples) {
  // A row with one sample repeats the test above; the rows with two or more do the work here.
  // Reversing also gives the samples other file names, which does no harm because Describe prints
  // only the types and fields.
  std::vector<std::string> reversed = GetParam().samples;
  std::reverse(reversed.begin(), reversed.end());
  EXPECT_EQ(Describe(BindingOf(reversed, GetParam().options)), GetParam().types);
}

// Each row runs through both tests above. In ValueTypesAndWhereTheyFallBack, e occurs twice, so r
// holds E[], but two occurrences are too few to make its fields required. The values of z are 007
// and 1: the first rules out integer and decimal, the second cannot bring them back, and z is a
// string. For n, -0 rules out integer but not decimal. In FieldOrderMergedOverSamples, one sample
// puts a before c and the other b before c; nothing orders a against b, so their names do.
INSTANTIATE_TEST_SUITE_P(
    Samples, BindingShapeTest,
    testing::Values(
        ShapeCase{"RepeatedChildIsAVector", {"<r><a>1</a><a>2</a></r>"}, "R{a:int[]}"},
        ShapeCase{"ChildOfItsPluralIsAVector",
                  {"<r><items><item>x</item></items></r>"},
                  "Items{item:string[]} R{items:Items?}"},
        ShapeCase{"EnglishPluralsAndListWrappers",
                  {"<r><entries><entry>1</entry></entries><boxes><box>1</box></boxes>"
                   "<children><child>1</child></children><itemList><item>1</item></itemList>"
                   "<addresses><address>x</address></addresses><people><person>x</person></people>"
                   "<DATA><DATUM>1</DATUM></DATA><ITEMLIST><ITEM>1</ITEM></ITEMLIST></r>"},
                  "Entries{entry:int[]} Boxes{box:int[]} Children{child:int[]} "
                  "ItemList{item:int[]} Addresses{address:string[]} People{person:string[]} "
                  "DATA{DATUM:int[]} ITEMLIST{ITEM:int[]} R{entries:Entries? boxes:Boxes? "
                  "children:Children? itemList:ItemList? addresses:Addresses? people:People? "
                  "DATA:DATA? ITEMLIST:ITEMLIST?}"},
        ShapeCase{"NoPluralNoVector",
                  {"<r><box><boxes>1</boxes></box><list><entry>1</entry></list></r>"},
                  "Box{boxes:int?} List{entry:int?} R{box:Box? list:List?}"},
        ShapeCase{"OneRecordInOneSampleStaysAVector",
                  {"<r><e><a>1</a></e><e><a>2</a></e></r>", "<r><e><a>3</a></e></r>"},
                  "E{a:int} R{e:E[]}"},
        // Three occurrences of the parent make the evidence.
        ShapeCase{"MissingChildIsOptional",
                  {"<r><e><a>1</a><b>x</b></e><e><a>2</a></e><e><a>3</a></e></r>"},
                  "E{a:int b:string?} R{e:E[]}"},
        ShapeCase{"TwoOccurrencesAreNoEvidence",
                  {"<r><e><a>1</a></e><e><a>2</a></e></r>"},
                  "E{a:int?} R{e:E[]}"},
        ShapeCase{"DocumentElementOfTwoSamples",
                  {"<r n='1'><a>1</a></r>", "<r n='2'><a>2</a></r>"},
                  "R{@n:int? a:int?}"},
        ShapeCase{"DocumentElementOfThreeSamples",
                  {"<r n='1'><a>1</a></r>", "<r n='2'><a>2</a></r>", "<r n='3'><a>3</a></r>"},
                  "R{@n:int a:int}"},
        ShapeCase{"SchemaInstanceAttributesAreNeverRequired",
                  {"<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>"
                   "<e xsi:type='t' a='1'/><e xsi:type='t' a='2'/><e xsi:type='t' a='3'/></r>"},
                  "E{@type:string? @a:int} R{e:E[]}"},
        // A decimal in any spelling; integers beside decimals are decimals.
        ShapeCase{
            "ValueTypesAndWhereTheyFallBack",
            {"<r><e><b>true</b><i>-5</i><d>0.5</d><z>007</z><s>1.0</s><n>-0</n><m>65</m></e>"
             "<e><b>false</b><i>0</i><d>2</d><z>1</z><s>+.5e3</s><n>1</n><m>65cm</m></e></r>"},
            "E{b:bool? i:int? d:decimal? z:string? s:decimal? n:decimal? m:string?} R{e:E[]}"},
        // Whole numbers past int64 stay strings: a double would round most of them.
        ShapeCase{"IntegerBeyondInt64",
                  {"<r><a>9223372036854775807</a><b>9223372036854775808</b>"
                   "<c>99999999999999999999</c><d>1.5</d><d>-9223372036854775809</d></r>"},
                  "R{a:int? b:string? c:string? d:string[]}"},
        ShapeCase{"AttributesAndText",
                  {"<r><p n='1'>x</p><p n='2'/></r>"},
                  "P{@n:int? text:string?} R{p:P[]}"},
        // An element's own text takes the evidence that its attributes take.
        ShapeCase{"TextOfThreeOccurrencesIsRequired",
                  {"<r><p n='1'>x</p><p n='2'>y</p><p n='3'>z</p></r>"},
                  "P{@n:int text:string} R{p:P[]}"},
        ShapeCase{"TextOfTwoOccurrencesIsNoEvidence",
                  {"<r><p n='1'>x</p><p n='2'>y</p></r>"},
                  "P{@n:int? text:string?} R{p:P[]}"},
        ShapeCase{"WhiteSpaceOnlyTextIsText", {"<r><a> </a></r>"}, "R{a:string?}"},
        ShapeCase{
            "MixedContentIsMarkup", {"<r><p>one <b>two</b></p></r>"}, "P{markup:string} R{p:P?}"},
        // Where there is no markup, the markup is empty.
        ShapeCase{"MixedContentThatSomeOccurrenceLacks",
                  {"<r><p>one <b>two</b></p><p/></r>"},
                  "P{markup:string} R{p:P[]}"},
        // What sits inside markup is no occurrence of its name: code keeps its
        // three occurrences outside, all with an <a>, and no @class.
        ShapeCase{"MarkupAddsNoFieldToANamesake",
                  {"<r><code><a>1</a></code><code><a>2</a></code><code><a>3</a></code>"
                   "<data>x<code class='c'/></data></r>"},
                  "Code{a:int} Data{markup:string} R{code:Code[] data:Data?}"},
        ShapeCase{"MarkupMakesNoVectorAndNoValueType",
                  {"<r><e><n>1</n></e><p>t<n>x</n><n>y</n></p></r>"},
                  "E{n:int?} P{markup:string} R{e:E? p:P?}"},
        ShapeCase{"MarkupGivesNoFieldOrder",
                  {"<r><e><b>1</b><a>2</a></e><p>t<e><a>3</a><b>4</b></e></p></r>"},
                  "E{b:int? a:int?} P{markup:string} R{e:E? p:P?}"},
        // Only the prefix written outside markup names the namesake.
        ShapeCase{"MarkupGivesNoPrefixToATypeName",
                  {"<r xmlns:b='urn:x'><id><v>1</v></id><b:id><v>2</v></b:id>"
                   "<p>t<a:id xmlns:a='urn:x'/></p></r>"},
                  "Id{v:int?} BId{v:int?} P{markup:string} R{id:Id? b_id:BId? p:P?}"},
        ShapeCase{"NameOnlyInsideMarkupIsNoType",
                  {"<r><p>t<q n='1'><v>1</v></q></p></r>"},
                  "P{markup:string} R{p:P?}"},
        // <b> is mixed only inside the markup of <p>, so it is a struct.
        ShapeCase{"MixedOnlyInsideMarkupIsNoMarkup",
                  {"<r><p>one <b>two <i>3</i></b></p><b><i>1</i></b><b><i>2</i></b>"
                   "<b><i>3</i></b></r>"},
                  "P{markup:string} B{i:int} R{p:P? b:B[]}"},
        ShapeCase{"MixedInsideMixed",
                  {"<r><p>one <b>two <i n='1'>x</i></b></p><b>three <u/></b>"
                   "<i>4</i><i>5</i><i>6</i></r>"},
                  "P{markup:string} B{markup:string} R{p:P? b:B? i:int[]}"},
        // The second sample makes <p> mixed: the first one's <q> in it is markup too.
        ShapeCase{"MixedOnlyInALaterSample",
                  {"<r><p><q a='1'/></p><q><v>1</v></q><q><v>2</v></q><q><v>3</v></q></r>",
                   "<r><p>t<q/></p></r>"},
                  "P{markup:string} Q{v:int} R{p:P? q:Q[]}"},
        // Each is mixed only inside the other: then both hold markup.
        ShapeCase{"MixedOnlyInsideEachOther",
                  {"<r><a><b>t<z/></b></a><b><a>t<z/></a></b></r>"},
                  "A{markup:string} B{markup:string} R{a:A? b:B?}"},
        ShapeCase{"TwoPrefixesOfOneNamespaceAreOneName",
                  {"<r xmlns:a='urn:u' xmlns:b='urn:u'><a:x>1</a:x><b:x>2</b:x></r>"},
                  "R{x:int[]}"},
        ShapeCase{"NamesakesInOtherNamespacesTakeTheirPrefix",
                  {"<r xmlns:a='urn:1' xmlns:b='urn:2'><a:x>1</a:x><b:x>s</b:x></r>"},
                  "R{x:int? b_x:string?}"},
        ShapeCase{"TypeNamesakesTakeTheirPrefixWhateverTheSamplesOrder",
                  {"<r xmlns:x='urn:x'><x:id><v>2</v></x:id></r>", "<r><id><v>1</v></id></r>"},
                  "Id{v:int?} XId{v:int?} R{id:Id? x_id:XId?}"},
        ShapeCase{
            "AttributeAndChildOfOneName", {"<r id='1'><id>x</id></r>"}, "R{@id:int? id_2:string?}"},
        ShapeCase{"ElementsNamedTextAndMarkupKeepTheirNames",
                  {"<r><e text='a'>b</e><f><text>1</text><markup>2</markup></f></r>"},
                  "E{@text:string? text_2:string?} F{text:int? markup:int?} R{e:E? f:F?}"},
        ShapeCase{"AttributeNamedLikeTheMarkup",
                  {"<r><p markup='a'>one <b>two</b></p></r>"},
                  "P{@markup:string? markup_2:string} R{p:P?}"},
        ShapeCase{"NamesThatAreNoIdentifiers",
                  {"<r><class>1</class><std>2</std><my-field>3</my-field><R>4</R></r>"},
                  "R{class_:int? std_2:int? my_field:int? R_2:int?}"},
        // M_SQRT1_2 is a macro of <cmath>.
        ShapeCase{"SuffixThatWouldMakeAMacro",
                  {"<r M_SQRT1='1'><M_SQRT1>x</M_SQRT1><EOF>2</EOF></r>"},
                  "R{@M_SQRT1:int? M_SQRT1_3:string? EOF_:int?}"},
        ShapeCase{"RecursionIsAVectorOfTheOneType",
                  {"<r><n><v>1</v><n><v>2</v></n></n></r>"},
                  "N{v:int? n:N[]} R{n:N?}"},
        ShapeCase{"CycleOfTwoTypesRunsThroughVectors",
                  {"<r><a><b><a/></b></a></r>"},
                  "B{a:A[]} A{b:B[]} R{a:A?}"},
        ShapeCase{"OneNameIsOneTypeWithTheUnionOfItsFields",
                  {"<r><a><item><id>1</id></item></a><b><item><n>x</n></item></b></r>"},
                  "Item{id:int? n:string?} A{item:Item?} B{item:Item?} R{a:A? b:B?}"},
        ShapeCase{"CardinalityIsTheWidestSeen",
                  {"<r><a><item><n>1</n></item><item><n>2</n></item></a>"
                   "<b><item><n>3</n></item><item/></b></r>"},
                  "Item{n:int?} A{item:Item[]} B{item:Item[]} R{a:A? b:B?}"},
        ShapeCase{"RepeatedUnderOneParentIsAVectorUnderEvery",
                  {"<r><a><item>1</item></a><b><item>2</item><item>3</item></b></r>"},
                  "A{item:int[]} B{item:int[]} R{a:A? b:B?}"},
        ShapeCase{"StructInOnePlaceTextInAnother",
                  {"<r><a><b>1</b></a><c><a>x</a></c></r>"},
                  "A{b:int? text:string?} C{a:A?} R{a:A? c:C?}"},
        ShapeCase{"FieldOrderMergedOverSamples",
                  {"<r><a/><c/></r>", "<r><b/><c/></r>"},
                  "R{a:string? b:string? c:string?}"},
        ShapeCase{"ContradictedOrderBrokenByName",
                  {"<r><b/><a/></r>", "<r><a/><b/></r>"},
                  "R{a:string? b:string?}"},
        ShapeCase{"TypeNamedLikeAFunction",
                  {"<read><write a='1'/></read>"},
                  "Write_2{@a:int?} Read_2{write:Write_2?}"},
        ShapeCase{
            "SamplesMerge", {"<r><e>1</e></r>", "<r><e>x</e><f/></r>"}, "R{e:string? f:string?}"},
        ShapeCase{"ListedPathIsAVector", {"<r><e>1</e></r>"}, "R{e:int[]}", ListsOf({"/r/e"})},
        ShapeCase{"OptionalPathAgainstTheEvidence",
                  {"<r><e a='1'/><e a='2'/><e a='3'/></r>"},
                  "E{@a:int?} R{e:E[]}",
                  Optional("/r/e/@a")},
        ShapeCase{"RequiredPathNamesItsLastStepOnly",
                  {"<r><e><a>1</a></e></r>"},
                  "E{a:int} R{e:E?}",
                  Required("/r/e/a")},
        ShapeCase{
            "RequiredPathBeyondTheEvidence", {"<r><e>1</e></r>"}, "R{e:int}", Required("/r/e")},
        ShapeCase{"TypeOfAValueElement",
                  {"<r><e>35</e></r>"},
                  "R{e:string?}",
                  TypeOf("/r/e", ValueType::kString)},
        ShapeCase{"TypeOfAnAttribute",
                  {"<r><e n='1'/></r>"},
                  "E{@n:decimal?} R{e:E?}",
                  TypeOf("/r/e/@n", ValueType::kDouble)},
        ShapeCase{"TypeOfTheTextOfAStruct",
                  {"<r><e n='1'>2</e></r>"},
                  "E{@n:int? text:string?} R{e:E?}",
                  TypeOf("/r/e", ValueType::kString)},
        ShapeCase{"PathThroughNamespacesAppliesToAll",
                  {"<r xmlns:a='urn:1'><a:x>1</a:x><x>2</x></r>"},
                  "R{a_x:int[] x:int[]}",
                  ListsOf({"/r/x"})},
        ShapeCase{
            "StringsOnly", {"<r a='1'><e>true</e></r>"}, "R{@a:string? e:string?}", StringsOnly()}),
    [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

struct OptionCase {
  const char* name;
  std::vector<std::string> samples;
  BindingOptions options;
  std::string message;
};

void PrintTo(const OptionCase& c, std::ostream* out) { *out << c.name; }

class BindingOptionTest : public testing::TestWithParam<OptionCase> {};

// The binding is dropped, as only the throw counts. When nothing is thrown, FAIL records a failure
// and returns. An exception of another type, such as SampleFailure, passes this handler, and
// GoogleTest then reports it as a failure.
TEST_P(BindingOptionTest, RefusesWhatTheSamplesContradict) {
  try {
    BindingOf(GetParam().samples, GetParam().options);
    FAIL() << "no failure";
  } catch (const OptionFailure& failure) {
    EXPECT_EQ(failure.message, GetParam().message);
  }
}

// The messages are compared in full, with options and types spelled as on the command line. In
// RequiredThatASampleLacks, e occurs twice but only one holds an a, and 1 holder against 2
// occurrences rules out a required field. In RequiredList, the two e under r make e a list. In
// TwoTypesOfOneValueByTwoPaths, c has one entry in the shape wherever it occurs, so it cannot be
// an integer under b and a string under d.
INSTANTIATE_TEST_SUITE_P(
    Options, BindingOptionTest,
    testing::Values(
        OptionCase{"PathOfNothing",
                   {"<r><e/></r>"},
                   ListsOf({"/r/f"}),
                   "--list /r/f matches no element or attribute of the samples"},
        OptionCase{"PathOfAnotherDocumentElement",
                   {"<r><e/></r>"},
                   Optional("/s/e"),
                   "--optional /s/e matches no element or attribute of the samples"},
        OptionCase{"PathBelowAnAttribute",
                   {"<r a='1'><a/></r>"},
                   Optional("/r/@a/b"),
                   "--optional /r/@a/b matches no element or attribute of the samples"},
        OptionCase{"PathOfTheDocumentElement",
                   {"<r/>"},
                   Required("/r"),
                   "--required /r names the document element, which is always there"},
        OptionCase{"ListOfAnAttribute",
                   {"<r a='1'/>"},
                   ListsOf({"/r/@a"}),
                   "--list /r/@a names an attribute, which holds one value"},
        OptionCase{"RequiredThatASampleLacks",
                   {"<r><e><a/></e><e/></r>"},
                   Required("/r/e/a"),
                   "--required for <a> of <e>: some <e> of the samples has none"},
        OptionCase{"RequiredList",
                   {"<r><e/><e/></r>"},
                   Required("/r/e"),
                   "--required for <e> of <r>: it is a list, which may be empty"},
        OptionCase{"TypeThatASampleContradicts",
                   {"<r><e>1</e><e>x</e></r>"},
                   TypeOf("/r/e", ValueType::kInt64),
                   "--type /r/e=integer: the samples hold a value of e that is no integer"},
        // Paths that differ in their text but name one field, or one element's value.
        OptionCase{"OptionalAndRequiredOfOneFieldByTwoPaths",
                   {"<r><b><c/></b><x><b><c/></b></x></r>"},
                   BothOptionalAndRequired("/r/b/c", "/r/x/b/c"),
                   "--optional /r/b/c and --required /r/x/b/c both name <c> of <b>"},
        OptionCase{"TwoTypesOfOneValueByTwoPaths",
                   {"<r><b><c>1</c></b><d><c>2</c></d></r>"},
                   TwoTypes("/r/b/c", ValueType::kInt64, "/r/d/c", ValueType::kString),
                   "--type /r/d/c=string: --type /r/b/c gives <c> another type, integer"},
        OptionCase{"TwoTypesOfOneAttributeByTwoPaths",
                   {"<r><b a='1'/><x><b a='2'/></x></r>"},
                   TwoTypes("/r/b/@a", ValueType::kInt64, "/r/x/b/@a", ValueType::kDouble),
                   "--type /r/x/b/@a=decimal: --type /r/b/@a gives @a of <b> another type, "
                   "integer"},
        OptionCase{"TypeOfAStruct",
                   {"<r><e><f/></e></r>"},
                   TypeOf("/r/e", ValueType::kString),
                   "--type /r/e=string: <e> holds elements, not a value"}),
    [](const testing::TestParamInfo<OptionCase>& info) { return info.param.name; });

// The first sample sets the document element, and the failure falls on the one that differs. So
// file holds the path of sample1.xml, while the message cites sample0.xml for comparison.
TEST(BindingSamplesTest, MustShareTheDocumentElement) {
  try {
    BindingOf({"<r/>", "<other/>"});
    FAIL() << "no failure";
  } catch (const SampleFailure& failure) {
    EXPECT_EQ(failure.line, 1);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The text after the slash is the rest of a temporary path, so the file name is looked for on
    // its own below.
    EXPECT_EQ(failure.message.rfind("its document element <other> is not <r> as in /", 0), 0u)
        << failure.message;
    EXPECT_NE(failure.message.find("sample0.xml"), std::string::npos) << failure.message;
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

// With one sample there is no other document element to differ from, so a SampleFailure here means
// that the text itself could not be read.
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
  // The type of order comes first because the document element's type, which holds it, follows. It
  // is a struct only through its attribute; without x:id it would be a plain value with no type of
  // its own.
  const BoundType& order = binding.types.front();
  EXPECT_EQ(order.written, "o:order");
  EXPECT_EQ(order.fields.front().written, "x:id");
  ASSERT_EQ(binding.rootDeclarations.size(), 2u);
  EXPECT_EQ(binding.rootDeclarations[0].prefix, "o");
  EXPECT_EQ(binding.rootDeclarations[1].uri, "urn:x");
}

// The samples are names only, and their files need not exist. An empty baseName leaves the choice
// to the first sample's name.
struct BaseNameCase {
  const char* name;
  std::vector<std::string> samples;  // in name order
  std::string baseName;              // --name
  std::string fileStem;
  std::string cppNamespace;
};

void PrintTo(const BaseNameCase& c, std::ostream* out) { *out << c.name; }

class BindingBaseNameTest : public testing::TestWithParam<BaseNameCase> {};

TEST_P(BindingBaseNameTest, NamesTheFilesAndTheNamespace) {
  BindingOptions options;
  options.baseName = GetParam().baseName;
  // Only the first name is read, with its contents given in memory, but MakeBinding gets all the
  // names. The document element doc-root shows in the result only when the file name yields no
  // word, as with ---.xml.
  const Binding binding = MakeBinding(ReadSampleShapes({{GetParam().samples[0], "<doc-root/>"}}),
                                      GetParam().samples, options);
  EXPECT_EQ(binding.fileStem, GetParam().fileStem);
  EXPECT_EQ(binding.cppNamespace, GetParam().cppNamespace);
}

// The hyphen in junit-report parts two words, which are joined with capitals for the files and
// with an underscore for the namespace. Capitals inside a word, as in AndroidManifest, stay in
// both. A file name may start with a digit but a C++ name may not, so 3mf gives 3mfBinding beside
// binding_3mf.
INSTANTIATE_TEST_SUITE_P(
    Names, BindingBaseNameTest,
    testing::Values(
        BaseNameCase{"Words", {"junit-report.xml"}, "", "JunitReportBinding", "junit_report"},
        BaseNameCase{"InnerCapitals",
                     {"dir/AndroidManifest.xml"},
                     "",
                     "AndroidManifestBinding",
                     "AndroidManifest"},
        BaseNameCase{
            "FirstOfSeveral", {"a/orders.xml", "b/orders-2.xml"}, "", "OrdersBinding", "orders"},
        BaseNameCase{"SetByTheOption", {"x.xml"}, "my-feed", "MyFeedBinding", "my_feed"},
        BaseNameCase{
            "NoWordsTakeTheDocumentElement", {"---.xml"}, "", "DocRootBinding", "doc_root"},
        BaseNameCase{"Digits", {"3mf.xml"}, "", "3mfBinding", "binding_3mf"}),
    [](const testing::TestParamInfo<BaseNameCase>& info) { return info.param.name; });

// ReadEach<Record> streams the types that some vector holds, at any depth,
// whether or not a vector holds the list around them; a type also held
// alone counts once. No type takes the name of a function beside them.
TEST(BindingNamesTest, StreamEveryTypeThatAVectorHolds) {
  // In this sample p occurs twice in the first s, s twice in the first t, and t twice in r, so a
  // vector holds each of the three types. The two read-each elements occur once each and are held
  // alone. Their attribute k makes them structs; without it they would be values and have no type
  // name to check.
  const Binding binding =
      BindingOf({"<r><t><s><p a='1'/><p a='2'/></s><s><p a='3'/></s></t><t><s/></t>"
                 "<one><p a='4'/></one><read-each k='1'/><read-each-string k='2'/></r>"});
  std::vector<std::string> records;
  for (std::size_t type : binding.recordTypes) records.push_back(binding.types[type].name);
  EXPECT_EQ(records, (std::vector<std::string>{"P", "S", "T"}));
  // This looks at all types, not just the records, because read-each and read-each-string are not
  // among the records. Their names, turned into type names in the usual way, would be ReadEach and
  // ReadEachString.
  for (const BoundType& type : binding.types) {
    EXPECT_NE(type.name, "ReadEach");
    EXPECT_NE(type.name, "ReadEachString");
  }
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
  // The default options set no base name, so the stem of the file decides. The temporary directory
  // in front of it must leave no trace in the namespace.
  const Binding binding = MakeBinding(ReadSampleShapes({{path, std::nullopt}}), {path}, {});
  EXPECT_EQ(binding.cppNamespace, GetParam().cppNamespace);
  // The default name must also pass the check for namespace names, so a stem in the table that the
  // two rules treat differently fails here.
  EXPECT_TRUE(IsNamespaceName(binding.cppNamespace));
}

// Each stem after the first cannot serve as it stands. A hyphen or a leading digit makes no
// identifier, and std is the standard library's own namespace. The names system, log and tm are
// global in the C headers, so a global namespace of the same name would clash, and the
// preprocessor would replace EOF.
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
  // A qualified name is judged part by part, so a::3b fails, and so does a:: with its empty last
  // part. Position matters too: time is a C function in the global namespace, so it clashes as the
  // outermost part but not inside a. A macro knows no scope, which is why a::linux fails even
  // though linux is the inner part.
  const std::pair<const char*, bool> cases[] = {
      {"a", true},    {"a::b", true},       {"_x", true},    {"3mf", false},   {"a::3b", false},
      {"std", false}, {"tessaform", false}, {"a::", false},  {"", false},      {"a-b", false},
      {"EOF", false}, {"a::linux", false},  {"time", false}, {"a::time", true}};
  for (const auto& [name, valid] : cases) EXPECT_EQ(IsNamespaceName(name), valid) << name;
}

// The writer undeclares the default namespace for it.
TEST(BindingNamesTest, WriteElementsWithoutNamespaceWithoutPrefix) {
  // The empty xmlns takes a out of the default namespace that r declares, so its URI is empty
  // although its parent's is urn:r.
  const Binding binding = BindingOf({"<r xmlns='urn:r'><a xmlns=''>1</a></r>"});
  const BoundField& a = binding.types[binding.root].fields.front();
  EXPECT_EQ(a.written, "a");
  EXPECT_EQ(a.name.uri, "");
}

}  // namespace
