// One table of documents, each read through every path of a typed binding:
// Read from a file, ReadString, and the ReadEach of a list from a file and
// from a text. Every path must give the same verdict, line, column and
// element path, and for a document that reads the same values: the records
// handed over, put back into the list of what ReadEach returns, give the
// document of the row. The bindings are those generated at build time from
// binding_samples/orders.xml and binding_samples/shapes.xml.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "OrdersBinding.h"
#include "ShapesBinding.h"
#include "support/test_support.h"

namespace {

using tessaform::ReadOptions;

constexpr const char* kPathNames[] = {"Read", "ReadString", "ReadEach", "ReadEach...String"};

// What one path gave.
struct Outcome {
  std::string failure;  // empty when the document read, else the exception's type
  int line = 0;
  int column = 0;
  std::string path;
  std::string message;
  bool expectedValues = false;  // of a document that read
  std::size_t handed = 0;       // records given to the callback
};

// The functions of one binding, with the list that its ReadEach streams.
template <class Document, class Record>
struct Binding {
  using OnRecord = std::function<void(const Record&)>;
  Document (*read)(const std::string&, const ReadOptions&);
  Document (*readString)(std::string_view, const ReadOptions&);
  Document (*readEach)(const std::string&, const OnRecord&, const ReadOptions&);
  Document (*readEachString)(std::string_view, const OnRecord&, const ReadOptions&);
  std::vector<Record>& (*list)(Document&);
};

const Binding<orders::Orders, orders::Order> kOrders = {
    orders::Read, orders::ReadString, orders::ReadEachOrder, orders::ReadEachOrderString,
    [](orders::Orders& d) -> std::vector<orders::Order>& { return d.order; }};
const Binding<shapes::R, shapes::A> kShapes = {
    shapes::Read, shapes::ReadString, shapes::ReadEachA, shapes::ReadEachAString,
    [](shapes::R& d) -> std::vector<shapes::A>& { return d.a; }};

// Runs one path, whose `read` takes the callback for records.
template <class Document, class Record, class Read>
Outcome Attempt(const Binding<Document, Record>& binding, const std::optional<Document>& expected,
                const Read& read) {
  Outcome outcome;
  std::vector<Record> handed;
  try {
    Document document = read([&](const Record& record) { handed.push_back(record); });
    std::vector<Record>& list = binding.list(document);
    list.insert(list.begin(), handed.begin(), handed.end());
    outcome.expectedValues = expected && document == *expected;
  } catch (const tessaform::ReadError& error) {
    outcome = {"ReadError", error.line(), error.column(), error.path(), error.what(), false, 0};
  } catch (const std::bad_alloc&) {
    outcome.failure = "std::bad_alloc";
  } catch (const std::exception& error) {
    outcome.failure = std::string("another exception: ") + error.what();
  }
  outcome.handed = handed.size();
  return outcome;
}

// Reads the document, in `file` and as `text`, through the four paths.
using Paths = std::function<std::vector<Outcome>(const std::string& file, const std::string& text,
                                                 const ReadOptions& options)>;

template <class Document, class Record>
Paths Through(const Binding<Document, Record>& binding, std::optional<Document> expected) {
  return [binding, expected](const std::string& file, const std::string& text,
                             const ReadOptions& options) {
    using OnRecord = typename Binding<Document, Record>::OnRecord;
    return std::vector<Outcome>{
        Attempt(binding, expected, [&](const OnRecord&) { return binding.read(file, options); }),
        Attempt(binding, expected,
                [&](const OnRecord&) { return binding.readString(text, options); }),
        Attempt(binding, expected,
                [&](const OnRecord& on) { return binding.readEach(file, on, options); }),
        Attempt(binding, expected,
                [&](const OnRecord& on) { return binding.readEachString(text, on, options); })};
  };
}

struct Trial {
  std::string document;
  Paths reads;
};

// What every path must give; the error's fields are unused for a document that reads.
constexpr int kAnyColumn = -1;

struct Verdict {
  bool reads;
  int line = 0;
  // 0 where libxml2 says: then each path gives Read's; kAnyColumn where
  // libxml2 itself stops a file and a text at different places.
  int column = 0;
  std::string path;
  std::string message;     // a regular expression found in the message
  std::size_t handed = 0;  // records that ReadEach hands over before the error
};

Verdict Succeeds() { return {true, 0, 0, "", "", 0}; }
Verdict Fails(int line, int column, std::string path, std::string message, std::size_t handed) {
  return {false, line, column, std::move(path), std::move(message), handed};
}

struct PathCase {
  const char* name;
  std::function<Trial()> make;  // when the row runs, so that big documents come and go
  Verdict verdict;
  bool rejectUnknown = false;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << c.name; }

// ---------------------------------------------------------------- orders

const std::string kHead = "<orders xmlns='urn:example:orders' xmlns:x='urn:example:extra'>\n";
const std::string kFirst = "<order id='1'><customer>Ann</customer><amount>0.5</amount></order>\n";

orders::Order Order(std::int64_t id, std::string customer, double amount) {
  return {id, std::nullopt, std::move(customer), amount, {}, std::nullopt};
}

Trial OrdersTrial(std::string document, std::optional<orders::Orders> expected = std::nullopt) {
  return {std::move(document), Through(kOrders, std::move(expected))};
}

// Documents of kFirst, then an order of id 2 of this customer or status.
std::string WithSecondCustomer(const std::string& customer) {
  return kHead + kFirst + "<order id='2'><customer>" + customer +
         "</customer><amount>1</amount></order>\n</orders>\n";
}

std::string WithSecondStatus(const std::string& status) {
  return kHead + kFirst + "<order id='2' status='" + status +
         "'><customer>Bob</customer><amount>1</amount></order>\n</orders>\n";
}

// ---------------------------------------------------------------- shapes

// What binding_samples/shapes.xml holds. Markup keeps the declaration of
// the default namespace that its names need.
shapes::R ShapesSample() {
  shapes::R r;
  r.a = {{1}, {2}};
  r.price.text_2 = "list";
  r.price.text = 5;
  r.p.markup_2 = "m";
  r.p.text_2 = "t";
  r.p.markup = "one <b xmlns=\"urn:r\">two</b>";
  r.x.item = {{1}, {2}};
  r.y.item.resize(2);  // by member, whatever the types: the second has no <n>
  r.y.item[0].n = 3;
  return r;
}

// No `a`, whose namespace undeclaration the row of its own tries.
shapes::R ClashingMembers() {
  shapes::R r = ShapesSample();
  r.a.clear();
  r.price.text_2 = "a <b>";
  r.price.text = -3;
  r.p.markup_2 = "m&m";
  r.p.text_2 = "t\"";
  r.p.markup = "x <i xmlns=\"urn:r\">y</i>";
  return r;
}

// The binding's own written document, which must read back as `value`.
Trial ShapesWritten(const shapes::R& value) {
  return {shapes::WriteString(value), Through(kShapes, std::optional<shapes::R>(value))};
}

constexpr std::size_t kLimit = 10000000;  // libxml2's, of a text or attribute value

std::vector<PathCase> Cases() {
  return {
      {"OrdersFixture",
       [] {
         return OrdersTrial(
             ReadFile(TESSAFORM_BINDING_FIXTURE),
             orders::Orders{
                 {{1, "open", "Ann", 0.5, {{"a", 2}, {"b", std::nullopt}}, "first & only"},
                  Order(2, "Bob", 1.25)}});
       },
       Succeeds()},
      // The writer keeps <a xmlns="">, without which it would be in urn:r.
      {"ChildUndeclaresTheDefaultNamespace", [] { return ShapesWritten(ShapesSample()); },
       Succeeds()},
      {"MembersNamedTextAndMarkup", [] { return ShapesWritten(ClashingMembers()); }, Succeeds()},
      // /r/x/item always has <n>, /r/y/item not: two types.
      {"OneNameOptionalUnderOneParentOnly",
       [] {
         return Trial{ReadFile(TESSAFORM_SHAPES_SAMPLE),
                      Through(kShapes, std::optional<shapes::R>(ShapesSample()))};
       },
       Succeeds()},
      // The record that lacks it is never handed over, those before it are.
      // The position is that of the end tag, where the runtime finds it out.
      {"MissingRequiredElement",
       [] {
         return OrdersTrial(kHead + kFirst + kFirst +
                            "<order id='3'>\n<amount>3</amount>\n</order>\n" + kFirst +
                            "</orders>\n");
       },
       Fails(6, 9, "/orders/order", "missing required element <customer>", 2)},
      {"MissingRequiredAttribute",
       [] {
         return OrdersTrial(kHead + kFirst +
                            "<order status='open'>\n<customer>Bob</customer>\n"
                            "<amount>1</amount>\n</order>\n</orders>\n");
       },
       Fails(6, 9, "/orders/order", "missing required attribute id", 1)},
      // libxml2 reports a start tag before its '>'.
      {"RepeatedSingleField",
       [] {
         return OrdersTrial(kHead + kFirst +
                            "<order id='2'>\n<customer>Bob</customer>\n<customer>Eve</customer>\n"
                            "<amount>1</amount>\n</order>\n</orders>\n");
       },
       Fails(5, 10, "/orders/order/customer", "element <customer> appears more than once", 1)},
      {"ElementValueOfAnotherType",
       [] {
         return OrdersTrial(kHead + kFirst +
                            "<order id='2'>\n<customer>Bob</customer>\n<amount>1,5</amount>\n"
                            "</order>\n</orders>\n");
       },
       Fails(5, 21, "/orders/order/amount", "expected a number, found \"1,5\"", 1)},
      {"AttributeValueOfAnotherType",
       [] {
         return OrdersTrial(kHead + kFirst +
                            "<order id='two'>\n<customer>Bob</customer>\n<amount>1</amount>\n"
                            "</order>\n</orders>\n");
       },
       Fails(3, 16, "/orders/order", "attribute id: expected an integer, found \"two\"", 1)},
      {"UnknownElementRejected",
       [] {
         return OrdersTrial(kHead + kFirst +
                            "<order id='2'>\n<customer>Bob</customer>\n<x:gift/>\n"
                            "<amount>1</amount>\n</order>\n</orders>\n");
       },
       Fails(5, 8, "/orders/order/x:gift", "unexpected element gift", 1), true},
      {"NotWellFormed",
       [] {
         return OrdersTrial(kHead + kFirst +
                            "<order id='2'>\n<customer>Bob</customer>\n</orders>\n");
       },
       Fails(5, 0, "/orders/order", "mismatch", 1)},
      {"OtherDocumentElement",
       [] {
         return OrdersTrial(
             "<order xmlns='urn:example:orders' id='1'>\n<customer>Ann</customer>\n"
             "<amount>1</amount>\n</order>\n");
       },
       Fails(1, 41, "/order",
             "expected document element <orders> in urn:example:orders, found <order>", 0)},
      // Reported at the line of the references, not inside the entity.
      {"EntitiesPastTheBound",
       [] {
         return OrdersTrial(EntityFlood(
             "orders",
             "<orders xmlns='urn:example:orders'>\n" + kFirst + "<order id='2'><customer>", 1000,
             "</customer><amount>1</amount></order>\n</orders>\n"));
       },
       Fails(4, 0, "/orders/order/customer", "entit", 1)},
      // Both found inside the start tag, before its element begins.
      {"AttributePastTheLimit",
       // From a file, libxml2 2.9 meets its bound on a start tag's lookahead
       // first, at the end of the value; from a text, its bound on the value.
       [] { return OrdersTrial(WithSecondStatus(std::string(kLimit + 1, 's'))); },
       Fails(3, kAnyColumn, "/orders", "10,?000,?000", 1)},
      {"AttributePastTheLimitThroughEntities",
       [] {
         return OrdersTrial(EntityFlood(
             "orders", "<orders xmlns='urn:example:orders'>\n" + kFirst + "<order id='2' status='",
             101, "'><customer>Bob</customer><amount>1</amount></order>\n</orders>\n"));
       },
       Fails(4, 0, "/orders", "10,?000,?000|entit", 1)},
      {"TextPastTheLimit",
       [] { return OrdersTrial(WithSecondCustomer(std::string(kLimit + 1, 'c'))); },
       Fails(3, 0, "/orders/order/customer", "10,?000,?000", 1)},
      {"TextAtTheLimit",
       [] {
         const std::string customer(kLimit, 'c');
         return OrdersTrial(WithSecondCustomer(customer),
                            orders::Orders{{Order(1, "Ann", 0.5), Order(2, customer, 1)}});
       },
       Succeeds()},
  };
}

class ReadPathsTest : public testing::TestWithParam<PathCase> {};

TEST_P(ReadPathsTest, EveryPathGivesTheSameVerdict) {
  const PathCase& c = GetParam();
  const Trial trial = c.make();
  TempDir dir;
  const std::string file = dir.Write("document.xml", trial.document);
  ReadOptions options;
  options.rejectUnknown = c.rejectUnknown;
  const std::vector<Outcome> outcomes = trial.reads(file, trial.document, options);
  const Verdict& v = c.verdict;
  for (std::size_t i = 0; i < outcomes.size(); ++i) {
    SCOPED_TRACE(kPathNames[i]);
    const Outcome& o = outcomes[i];
    if (v.reads) {
      EXPECT_EQ(o.failure, "") << o.message;
      EXPECT_TRUE(o.expectedValues) << "the values differ from the row's";
      continue;
    }
    if (o.failure != "ReadError") {
      ADD_FAILURE() << "expected a ReadError, got "
                    << (o.failure.empty() ? "a document" : o.failure);
      continue;
    }
    EXPECT_EQ(o.line, v.line) << o.message;
    if (v.column != kAnyColumn) {
      EXPECT_EQ(o.column, v.column ? v.column : outcomes[0].column) << o.message;
    }
    EXPECT_EQ(o.path, v.path) << o.message;
    EXPECT_TRUE(std::regex_search(o.message, std::regex(v.message))) << o.message;
    if (i >= 2) {
      EXPECT_EQ(o.handed, v.handed);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Rules, ReadPathsTest, testing::ValuesIn(Cases()),
                         [](const testing::TestParamInfo<PathCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
