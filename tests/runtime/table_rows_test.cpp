// The rows of field tables that tessaform_binding.h builds from pointers to
// members, on structs written here as the generator writes them: each
// column against what FieldTable says it holds for a field of that shape,
// and what each function does to the field. Rows that do not fit their
// member do not compile, so no test here can show it.

#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tessaform_binding.h"

namespace {

namespace tf = tessaform::detail;
using tf::FieldTable;
using tf::ValueType;

// The nested struct behind Shapes' leaf and leaves; its table, kLeafType, is passed to the rows of
// both.
struct Leaf {
  std::string name;
  tessaform::Kept tessaform_kept{};
};

// A field of every shape that a generated struct holds.
struct Shapes {
  std::string word;
  // An empty optional counts as no value. Its row's slot has to engage it before it hands out an
  // address to write to.
  std::optional<std::int64_t> count;
  tessaform::Decimal amount{};
  bool flag{};
  // The elements are packed, so none has an address of its own to write through. That is why this
  // row has appendBool and no slot.
  std::vector<bool> flags;
  std::vector<std::string> words;
  std::optional<Leaf> leaf;
  std::vector<Leaf> leaves;
  std::optional<std::string> text;
  // A plain string like word, but its row is built by Markup, so it is not required and counts as
  // absent while empty.
  std::string markup;
  tessaform::Kept tessaform_kept{};
};

// constexpr, so that a generated table is data, made before any code runs.
constexpr FieldTable kLeafFields[] = {tf::Attribute<&Leaf::name>("", "name", "name")};
// Declared before kShapesFields, whose constant rows take its address.
constexpr tf::TypeTableOf<Leaf> kLeafType{kLeafFields};
// The order matters: the expected rows below are matched by index, and rows 1, 6, 8 and 9 are also
// picked by number. A row added in the middle shifts those after it.
constexpr FieldTable kShapesFields[] = {
    tf::Attribute<&Shapes::word>("", "word", "word"),
    tf::Attribute<&Shapes::count>("urn:x", "count", "x:count"),
    tf::Element<&Shapes::amount>("", "amount", "amount"),
    tf::Element<&Shapes::flag>("", "flag", "flag"),
    tf::Element<&Shapes::flags>("", "flags", "flags"),
    tf::Element<&Shapes::words>("", "words", "words"),
    tf::Element<&Shapes::leaf>("", "leaf", "leaf", &kLeafType),
    tf::Element<&Shapes::leaves>("", "leaves", "leaves", &kLeafType),
    tf::Text<&Shapes::text>(),
    tf::Markup<&Shapes::markup>(),
};
constexpr tf::TypeTableOf<Shapes> kShapesType{kShapesFields};

// What FieldTable's comments give each column of a row; of the functions,
// whether it is set.
struct RowColumns {
  FieldTable::Kind kind;
  bool required;
  bool repeated;
  ValueType valueType;
  // True where the row's pointer is not null. The functions count and at have no column, since
  // every row must have them.
  bool type, slot, appendBool, dropLast, makeRoom;
};

TEST(TableRowsTest, TakeEveryColumnFromTheMembersType) {
  const RowColumns expected[] = {
      {FieldTable::kAttribute, true, false, ValueType::kString, false, true, false, false, false},
      {FieldTable::kAttribute, false, false, ValueType::kInt64, false, true, false, false, false},
      {FieldTable::kElement, true, false, ValueType::kDouble, false, true, false, false, false},
      {FieldTable::kElement, true, false, ValueType::kBool, false, true, false, false, false},
      {FieldTable::kElement, false, true, ValueType::kBool, false, false, true, false, true},
      {FieldTable::kElement, false, true, ValueType::kString, false, true, false, false, true},
      {FieldTable::kElement, false, false, ValueType::kString, true, true, false, false, false},
      {FieldTable::kElement, false, true, ValueType::kString, true, true, false, true, true},
      {FieldTable::kText, false, false, ValueType::kString, false, true, false, false, false},
      // Empty markup is no markup, so it is never missing.
      {FieldTable::kMarkup, false, false, ValueType::kString, false, true, false, false, false},
  };
  // An ASSERT, because the loop indexes both arrays with one i and would run past the shorter one
  // if the counts differed.
  ASSERT_EQ(kShapesType.fieldCount, std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE("row " + std::to_string(i));
    const FieldTable& row = kShapesType.fields[i];
    const RowColumns& want = expected[i];
    EXPECT_EQ(row.kind, want.kind);
    EXPECT_EQ(row.required, want.required);
    EXPECT_EQ(row.repeated, want.repeated);
    EXPECT_EQ(row.valueType, want.valueType);
    EXPECT_EQ(row.type != nullptr, want.type);
    EXPECT_EQ(row.slot != nullptr, want.slot);
    EXPECT_EQ(row.appendBool != nullptr, want.appendBool);
    EXPECT_EQ(row.dropLast != nullptr, want.dropLast);
    EXPECT_EQ(row.makeRoom != nullptr, want.makeRoom);
    EXPECT_NE(row.count, nullptr);
    EXPECT_NE(row.at, nullptr);
  }
  EXPECT_STREQ(kShapesFields[1].uri, "urn:x");
  EXPECT_STREQ(kShapesFields[1].localName, "count");
  EXPECT_STREQ(kShapesFields[1].written, "x:count");
  // Compared by address: the row must point to this very table, not to one with equal contents.
  EXPECT_EQ(kShapesFields[6].type, &kLeafType);
  // Text and Markup take no names. Theirs are empty strings rather than null, which RowOf relies
  // on when it makes a std::string of each localName.
  EXPECT_STREQ(kShapesFields[8].localName, "");
  EXPECT_STREQ(kShapesFields[9].written, "");
}

// Returns the first row with the name. Without a match it records a failure and returns row 0, so
// that the caller still holds a valid reference.
const FieldTable& RowOf(const char* localName) {
  for (const FieldTable& row : kShapesFields)
    if (std::string(row.localName) == localName) return row;
  ADD_FAILURE() << "no row " << localName;
  return kShapesFields[0];
}

TEST(TableRowsTest, ReachTheFieldOfTheirRow) {
  Shapes shapes;
  const FieldTable& word = RowOf("word");
  EXPECT_EQ(word.slot(&shapes), &shapes.word);
  // The string is still empty, yet it counts as one value: a plain field has no state for being
  // absent.
  EXPECT_EQ(word.count(&shapes), 1u);
  EXPECT_EQ(word.at(&shapes, 0), &shapes.word);

  const FieldTable& count = RowOf("count");
  EXPECT_EQ(count.count(&shapes), 0u);
  *static_cast<std::int64_t*>(count.slot(&shapes)) = 7;
  // An empty optional never equals 7, so this shows both that slot engaged it and that the write
  // arrived.
  EXPECT_EQ(shapes.count, 7);
  EXPECT_EQ(count.count(&shapes), 1u);
  EXPECT_EQ(count.at(&shapes, 0), &*shapes.count);

  const FieldTable& words = RowOf("words");
  *static_cast<std::string*>(words.slot(&shapes)) = "a";
  *static_cast<std::string*>(words.slot(&shapes)) = "b";
  // Each call of slot on a vector appends an element and returns its address. A pointer from an
  // earlier call may dangle after the next one, so each is used at once.
  EXPECT_EQ(shapes.words, std::vector<std::string>({"a", "b"}));
  EXPECT_EQ(words.count(&shapes), 2u);
  EXPECT_EQ(words.at(&shapes, 1), &shapes.words[1]);

  const FieldTable& flags = RowOf("flags");
  flags.appendBool(&shapes, true);
  flags.appendBool(&shapes, false);
  EXPECT_EQ(shapes.flags, std::vector<bool>({true, false}));
  EXPECT_EQ(flags.count(&shapes), 2u);
  // A vector<bool> has no bool to point to, so at must give the address of a bool that holds the
  // value. Each result is read before at is called again.
  EXPECT_TRUE(*static_cast<const bool*>(flags.at(&shapes, 0)));
  EXPECT_FALSE(*static_cast<const bool*>(flags.at(&shapes, 1)));

  const FieldTable& leaves = RowOf("leaves");
  static_cast<Leaf*>(leaves.slot(&shapes))->name = "first";
  static_cast<Leaf*>(leaves.slot(&shapes))->name = "second";
  // Takes back the newest element, so "second" goes and "first" stays.
  leaves.dropLast(&shapes);
  ASSERT_EQ(shapes.leaves.size(), 1u);
  EXPECT_EQ(shapes.leaves[0].name, "first");

  // Taken by index, since RowOf("") would stop at the text row, which has the same empty name.
  const FieldTable& markup = kShapesFields[9];
  EXPECT_EQ(markup.count(&shapes), 0u);
  shapes.markup = "<b>x</b>";
  EXPECT_EQ(markup.count(&shapes), 1u);
  EXPECT_EQ(markup.at(&shapes, 0), &shapes.markup);

  EXPECT_EQ(&kShapesType.kept(&shapes), &shapes.tessaform_kept);
  EXPECT_EQ(&kLeafType.kept(&shapes.leaves[0]), &shapes.leaves[0].tessaform_kept);
}

// As FieldTable has it: room is made when the vector is full, and only then.
TEST(TableRowsTest, MakeRoomOnlyInAFullVector) {
  Shapes shapes;
  const FieldTable& words = RowOf("words");
  shapes.words.reserve(4);
  shapes.words.push_back("a");
  // reserve(4) promises at least 4, so the real capacity is read back instead of assumed.
  const std::size_t before = shapes.words.capacity();
  words.makeRoom(&shapes, before + 100);
  EXPECT_EQ(shapes.words.capacity(), before);
  // Growing to exactly the capacity does not reallocate, and leaves the vector full for the second
  // call.
  shapes.words.resize(before);
  words.makeRoom(&shapes, before + 100);
  // The library may allocate more than was asked for, hence GE. The size must stay as it was: room
  // is made, but no element added.
  EXPECT_GE(shapes.words.capacity(), before + 100);
  EXPECT_EQ(shapes.words.size(), before);
}

TEST(TableRowsTest, TypeTableOfAStructWithoutFields) {
  constexpr tf::TypeTableOf<Leaf> empty{};
  Leaf leaf;
  EXPECT_EQ(empty.fields, nullptr);
  EXPECT_EQ(empty.fieldCount, 0u);
  // Works without any rows, since kept depends on the struct and not on its field table.
  EXPECT_EQ(&empty.kept(&leaf), &leaf.tessaform_kept);
}

TEST(TableRowsTest, RootCountsItsDeclarationsInPairs) {
  // Each prefix is followed by its URI, so these four strings are two declarations. Static,
  // because a constexpr RootTable can only hold the address of an object with static storage.
  static constexpr const char* kDeclarations[] = {"", "urn:a", "m", "urn:m"};
  constexpr tf::RootTable declaring = tf::Root("urn:a", "shapes", "shapes", &kShapesType,
                                               tf::kWritesDefaultNamespace, kDeclarations);
  EXPECT_STREQ(declaring.uri, "urn:a");
  EXPECT_STREQ(declaring.localName, "shapes");
  EXPECT_STREQ(declaring.written, "shapes");
  EXPECT_EQ(declaring.type, &kShapesType);
  EXPECT_TRUE(declaring.writesDefaultNamespace);
  // The same pointer: the table refers to the array and does not copy it, so the array must
  // outlive it.
  EXPECT_EQ(declaring.declarations, kDeclarations);
  EXPECT_EQ(declaring.declarationCount, 2u);

  constexpr tf::RootTable prefixed = tf::Root("urn:m", "shapes", "m:shapes", &kShapesType,
                                              tf::kWritesNoDefaultNamespace, kDeclarations);
  EXPECT_FALSE(prefixed.writesDefaultNamespace);

  constexpr tf::RootTable plain = tf::Root("", "shapes", "shapes", &kShapesType);
  EXPECT_FALSE(plain.writesDefaultNamespace);
  EXPECT_EQ(plain.declarations, nullptr);
  EXPECT_EQ(plain.declarationCount, 0u);
}

}  // namespace
