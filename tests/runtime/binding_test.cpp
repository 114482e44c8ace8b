// The runtime of typed bindings, through the bindings that the generator
// writes at build time for binding_samples/orders.xml, and for the two notes
// samples, which hold markup and a bool.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "NotesBinding.h"
#include "OrdersBinding.h"
#include "support/test_support.h"

namespace tf = tessaform::detail;

namespace orders {

// So that a failed comparison shows the records.
void PrintTo(const Order& order, std::ostream* out) {
  *out << "{id " << order.id << ", status " << order.status.value_or("(none)") << ", customer \""
       << order.customer << "\", amount " << order.amount << ", " << order.item.size()
       << " items, note " << order.note.value_or("(none)") << "}";
}

// The records follow one another without a separator, and an empty list prints nothing. GoogleTest
// finds both overloads by argument-dependent lookup, so they have to stay in the namespace of the
// records and not in the unnamed one below.
void PrintTo(const Orders& document, std::ostream* out) {
  for (const Order& order : document.order) PrintTo(order, out);
}

}  // namespace orders

namespace {

using orders::Item;
using orders::Order;
using orders::Orders;

// The build passes the fixture's path in as a macro. Tests hand this path to the readers that take
// a file, or load its text with ReadFile to cut it short.
const std::string kFixture = TESSAFORM_BINDING_FIXTURE;

// What binding_samples/orders.xml holds.
Orders FixtureOrders() {
  // Fields follow the order in the struct: id, status, customer, amount, items, note. An item
  // without text and an order without a status or note are held as nullopt, so a change to the
  // fixture file has to be made here too, and in the line number that the truncation test expects.
  Orders expected;
  expected.order.push_back(
      {1, "open", "Ann", 0.5, {{"a", 2}, {"b", std::nullopt}}, "first & only"});
  expected.order.push_back({2, std::nullopt, "Bob", 1.25, {}, std::nullopt});
  return expected;
}

// Runs a read that has to fail and returns a copy of its error for the caller to check. Only
// ReadError is caught, so an exception of another type leaves this function and fails the test by
// itself.
tessaform::ReadError ErrorOf(const std::function<void()>& read) {
  try {
    read();
  } catch (const tessaform::ReadError& error) {
    return error;
  }
  // This is a non-fatal failure, since a function that returns a value cannot use ASSERT. The
  // error returned below has line -1, which matches none of the expected positions, so the
  // caller's checks go on without crashing.
  ADD_FAILURE() << "the read succeeded";
  return tessaform::ReadError(-1, -1, "", "none");
}

// Fields are compared one by one here, without FixtureOrders, so that this test does not depend on
// the comparison of whole records that later tests use.
TEST(BindingReadTest, ReadsEveryValueOfTheFixture) {
  const Orders read = orders::Read(kFixture);
  // ASSERT and not EXPECT, because the lines below index the list and would read past its end if a
  // record were lacking.
  ASSERT_EQ(read.order.size(), 2u);
  const Order& first = read.order[0];
  EXPECT_EQ(first.id, 1);
  EXPECT_EQ(first.status, "open");
  EXPECT_EQ(first.customer, "Ann");
  EXPECT_EQ(first.amount, 0.5);
  ASSERT_EQ(first.item.size(), 2u);
  EXPECT_EQ(first.item[0].sku, "a");
  EXPECT_EQ(first.item[0].text, 2);
  EXPECT_EQ(first.item[1].sku, "b");
  // The second item is an empty element. It stays in the list with its sku, and its integer is
  // absent rather than 0.
  EXPECT_EQ(first.item[1].text, std::nullopt);
  EXPECT_EQ(first.note, "first & only");
  const Order& second = read.order[1];
  EXPECT_EQ(second.id, 2);
  EXPECT_EQ(second.status, std::nullopt);
  EXPECT_EQ(second.customer, "Bob");
  EXPECT_EQ(second.amount, 1.25);
  EXPECT_TRUE(second.item.empty());
  EXPECT_EQ(second.note, std::nullopt);
}

// Every character of a value is kept: white space, CDATA, references and
// expanded entities; comments are no part of it.
TEST(BindingReadTest, KeepsTheWholeTextOfAValue) {
  // The entity is resolved in two steps. Its declaration turns the first character reference into
  // an ampersand, which leaves B&#38;o as the replacement text; the reference in the customer
  // parses that text again and yields B&o.
  const Orders read = orders::ReadString(
      "<!DOCTYPE orders [<!ENTITY who 'B&#38;#38;o'>]>"
      "<orders xmlns='urn:example:orders'><order id='-7'>"
      "<customer>\n  A<!-- not data --><![CDATA[<n>]]>&lt;&who;\t</customer>"
      "<amount>-2.5e3</amount><item sku=' s\t'>  </item></order></orders>");
  ASSERT_EQ(read.order.size(), 1u);
  EXPECT_EQ(read.order[0].id, -7);
  // The pieces in order are a line break, two spaces and A, then nothing for the comment, then the
  // CDATA's three characters, the escaped less-than sign, the entity's B&o and the tab. A reader
  // that took only the first text node would stop after A.
  EXPECT_EQ(read.order[0].customer, "\n  A<n><B&o\t");
  EXPECT_EQ(read.order[0].amount, -2500.0);
  ASSERT_EQ(read.order[0].item.size(), 1u);
  EXPECT_EQ(read.order[0].item[0].sku, " s ") << "attribute values are normalised by XML";
  EXPECT_EQ(read.order[0].item[0].text, std::nullopt) << "blank text is no value";
}

// Names match by namespace URI and local name, whatever the prefixes.
TEST(BindingReadTest, MatchesNamesByNamespaceNotPrefix) {
  // This is the fixture's content under other spellings: prefixed elements, elements that declare
  // the default namespace themselves, and a note whose namespace comes from its own xmlns.
  // Attributes carry no prefix, as an unprefixed attribute is in no namespace even when its
  // element is in one.
  const std::string samePrefixed =
      "<o:orders xmlns:o='urn:example:orders' xmlns:e='urn:example:extra'>"
      "<o:order id='1' status='open'><o:customer>Ann</o:customer><o:amount>0.5</o:amount>"
      "<item xmlns='urn:example:orders' sku='a'>2</item><o:item sku='b'/>"
      "<note xmlns='urn:example:extra'>first &amp; only</note></o:order>"
      "<order xmlns='urn:example:orders' id='2'><customer>Bob</customer>"
      "<amount>1.25</amount></order></o:orders>";
  EXPECT_EQ(orders::ReadString(samePrefixed), FixtureOrders());

  // A note in the orders' namespace is not the extra one: unknown, skipped.
  const Orders noted = orders::ReadString(
      "<orders xmlns='urn:example:orders' xmlns:x='urn:example:extra'><order id='1'>"
      "<customer>Ann</customer><amount>1</amount><note>n</note><x:customer>C</x:customer>"
      "</order></orders>");
  // The customer in the extra namespace must neither replace Ann nor count as a second customer,
  // which would make the read fail.
  ASSERT_EQ(noted.order.size(), 1u);
  EXPECT_EQ(noted.order[0].note, std::nullopt);
  EXPECT_EQ(noted.order[0].customer, "Ann");
}

// The default options skip unknown content. The prefixed id must not stand in for the plain one,
// and the element gift is skipped with all it holds: if the reader looked inside, Eve would be a
// second customer of the order.
TEST(BindingReadTest, SkipsWhatTheBindingDoesNotKnow) {
  const Orders read = orders::ReadString(
      "<orders xmlns='urn:example:orders' xmlns:x='urn:example:extra' version='2'>"
      "<order id='1' x:id='9' gift='yes'>stray<customer>Ann</customer>"
      "<gift><customer>Eve</customer></gift><amount>1</amount></order><!-- end --></orders>");
  ASSERT_EQ(read.order.size(), 1u);
  EXPECT_EQ(read.order[0].id, 1);
  EXPECT_EQ(read.order[0].customer, "Ann");
}

// One text is tried twice, as the id attribute, an integer, and as the amount element, a double.
// The two columns are independent, so a text can be refused as one and read as the other.
struct ValueCase {
  const char* text;
  std::optional<std::int64_t> integer;  // none: refused
  std::optional<double> number;
};

// Integers written one way only, numbers in any decimal form.
TEST(BindingReadTest, ReadsNumbersWrittenOneWayOnly) {
  // The text 9223372036854775808 is one past INT64_MAX, so it is refused as an integer, yet it is
  // exactly 2 to the 63rd as a double. The text 1e400 exceeds the largest double and is refused,
  // not read as infinity. For -0 the comparison cannot see the sign, since -0.0 equals 0.0.
  const ValueCase cases[] = {
      {"0", 0, 0.0},
      {"-5", -5, -5.0},
      {"9223372036854775807", INT64_MAX, 9223372036854775807.0},
      {"-9223372036854775808", INT64_MIN, -9223372036854775808.0},
      {"9223372036854775808", std::nullopt, 9223372036854775808.0},
      {"+1", std::nullopt, 1.0},
      {"007", std::nullopt, std::nullopt},
      {"-0", std::nullopt, -0.0},
      {" 1", std::nullopt, std::nullopt},
      {"1 ", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {"1.5", std::nullopt, 1.5},
      {"1e3", std::nullopt, 1000.0},
      {"nan", std::nullopt, std::nullopt},
      {"inf", std::nullopt, std::nullopt},
      {"-infinity", std::nullopt, std::nullopt},
      {"0x10", std::nullopt, std::nullopt},
      {"1e400", std::nullopt, std::nullopt},
  };
  for (const ValueCase& c : cases) {
    const std::string text = c.text;
    // Each call varies one field and gives the other the text 1, which both types accept, so a
    // refusal can only come from the field under test. The empty customer is allowed: the element
    // is there, and its value is the empty string.
    const auto read = [&](const std::string& id, const std::string& amount) {
      return orders::ReadString("<orders xmlns='urn:example:orders'><order id='" + id +
                                "'><customer/><amount>" + amount + "</amount></order></orders>");
    };
    if (c.integer) {
      // The at call throws if the record is missing, which the test reports as a failure, where
      // plain indexing would read past the end of the list.
      EXPECT_EQ(read(text, "1").order.at(0).id, *c.integer) << text;
    } else {
      EXPECT_THROW(read(text, "1"), tessaform::ReadError) << text;
    }
    if (c.number) {
      EXPECT_EQ(read("1", text).order.at(0).amount, *c.number) << text;
    } else {
      EXPECT_THROW(read("1", text), tessaform::ReadError) << text;
    }
  }
}

// One row holds a document and all that its error must tell. The path is spelled with the
// document's own prefixes, while the option named in the message uses the binding's path without
// them, as the row with prefixes shows.
struct BadDocument {
  const char* what;
  std::string xml;
  // Passed to ReadOptions. The rows for an unknown element, an unknown attribute and stray text
  // need it set, since the default skips all three.
  bool rejectUnknown;
  int line;
  int column;  // 0: libxml2's own, only checked to be one
  const char* path;
  // Null where the wording is libxml2's own; the message is then left unchecked.
  const char* message;  // the whole message after "line L, column C, in PATH: "
};

const std::string kHead = "<orders xmlns='urn:example:orders' xmlns:x='urn:example:extra'>\n";

// What an element lacks is told at the '>' of its start tag, where libxml2
// is when the element starts; a value at the end of its element, or at the
// start tag that holds the attribute. Each fault of the binding's shape
// names the option that makes a binding accept it.
TEST(BindingReadTest, TellsWhereAndWhyADocumentDoesNotRead) {
  // Columns can be counted from the text. The start tag with id='1' is 14 characters long, so its
  // closing bracket is at column 14. The amount 1,5 with its two tags takes 20 characters, and its
  // error is told just past them, at column 21. The last row leaves the root element open on
  // purpose: the second customer is refused at its start tag, before the reader gets to the
  // missing end.
  const BadDocument cases[] = {
      {"not well-formed", kHead + "<order id='1'>\n<customer>Ann</customer>\n</orders>", false, 4,
       0, "/orders/order", nullptr},
      {"missing element", kHead + "<order id='1'>\n<amount>1</amount>\n</order>\n</orders>", false,
       2, 14, "/orders/order",
       "missing required element <customer>; generate with --optional /orders/order/customer to "
       "accept it"},
      {"missing attribute",
       kHead + "<order x:id='1'>\n<customer/>\n<amount>1</amount>\n</order>\n</orders>", false, 2,
       16, "/orders/order",
       "missing required attribute id; generate with --optional /orders/order/@id to accept it"},
      {"missing element under prefixes",
       "<o:orders xmlns:o='urn:example:orders'>\n<o:order id='1'>\n<o:amount>1</o:amount>\n"
       "</o:order>\n</o:orders>",
       false, 2, 16, "/o:orders/o:order",
       "missing required element <customer>; generate with --optional /orders/order/customer to "
       "accept it"},
      {"bad integer", kHead + "<order id='abc'>\n</order></orders>", false, 2, 16, "/orders/order",
       "attribute id: expected an integer, found \"abc\"; generate with --type "
       "/orders/order/@id=string to accept it"},
      {"decimal for an integer", kHead + "<order id='1.5'>\n</order></orders>", false, 2, 16,
       "/orders/order",
       "attribute id: expected an integer, found \"1.5\"; generate with --type "
       "/orders/order/@id=decimal to accept it"},
      {"integer out of range", kHead + "<order id='99999999999999999999'>\n</order></orders>",
       false, 2, 33, "/orders/order",
       "attribute id: the integer 99999999999999999999 is out of range; generate with --type "
       "/orders/order/@id=decimal to accept it"},
      {"bad double", kHead + "<order id='1'>\n<customer/>\n<amount>1,5</amount>\n</order></orders>",
       false, 4, 21, "/orders/order/amount",
       "expected a number, found \"1,5\"; generate with --type /orders/order/amount=string to "
       "accept it"},
      {"double out of range",
       kHead + "<order id='1'>\n<customer/>\n<amount>1e400</amount>\n</order></orders>", false, 4,
       23, "/orders/order/amount",
       "the number 1e400 is out of range; generate with --type /orders/order/amount=string to "
       "accept it"},
      {"wrong document element", "<order xmlns='urn:example:orders'/>", false, 1, 0, "/order",
       "expected document element <orders> in urn:example:orders, found <order> in "
       "urn:example:orders"},
      {"wrong namespace", "<p:orders xmlns:p='urn:example:other'/>", false, 1, 0, "/p:orders",
       "expected document element <orders> in urn:example:orders, found <orders> in "
       "urn:example:other"},
      {"no namespace", "<orders/>", false, 1, 0, "/orders",
       "expected document element <orders> in urn:example:orders, found <orders> in no "
       "namespace"},
      {"unknown element",
       kHead + "<order id='1'>\n<customer/>\n<amount>1</amount>\n<x:gift/>\n</order></orders>",
       true, 5, 0, "/orders/order/x:gift", "unexpected element gift"},
      {"unknown attribute", kHead + "<order id='1'\n gift='yes'>\n</order></orders>", true, 3, 12,
       "/orders/order", "unexpected attribute gift"},
      {"stray text", kHead + "<order id='1'>\n<customer/>oops\n</order></orders>", true, 4, 0,
       "/orders/order", "unexpected text \"oops\n\""},
      {"second customer",
       kHead + "<order id='1'>\n<customer>Ann</customer>\n<customer>Bob</customer>\n</order>",
       false, 4, 10, "/orders/order/customer",
       "element <customer> appears more than once; generate with --list /orders/order/customer "
       "to accept it"},
  };
  for (const BadDocument& c : cases) {
    tessaform::ReadOptions options;
    options.rejectUnknown = c.rejectUnknown;
    // The result of the read is dropped, as only the error matters. The lambda captures by
    // reference, which is fine because ErrorOf calls it before it returns.
    const tessaform::ReadError error = ErrorOf([&] { orders::ReadString(c.xml, options); });
    EXPECT_EQ(error.line(), c.line) << c.what;
    if (c.column) {
      EXPECT_EQ(error.column(), c.column) << c.what;
    } else {
      EXPECT_GT(error.column(), 0) << c.what;
    }
    EXPECT_EQ(error.path(), c.path) << c.what;
    // The expected prefix is built from the error's own line and column, which were checked above.
    // So a wrong position does not also show up as a wrong message, and rows without a fixed
    // column can still compare the whole text.
    const std::string where = "line " + std::to_string(error.line()) + ", column " +
                              std::to_string(error.column()) + ", in " + c.path + ": ";
    if (c.message) {
      EXPECT_EQ(error.what(), where + c.message) << c.what;
    }
  }
}

// A bool field: an integer would read as --type integer, a number as
// decimal, anything else as a string.
TEST(BindingReadTest, RefusesAValueThatIsNoBool) {
  // The type suggested depends on the text found: 1 would fit an integer, 1.5 a decimal, and yes
  // only a string. The column is one past the element, so the 16 characters of a flag holding yes
  // give 17, and the 14 of one holding 1 give 15.
  const std::pair<const char*, const char*> cases[] = {
      {"yes",
       "line 2, column 17, in /notes/flag: expected true or false, found \"yes\"; generate "
       "with --type /notes/flag=string to accept it"},
      {"1",
       "line 2, column 15, in /notes/flag: expected true or false, found \"1\"; generate "
       "with --type /notes/flag=integer to accept it"},
      {"1.5",
       "line 2, column 17, in /notes/flag: expected true or false, found \"1.5\"; generate "
       "with --type /notes/flag=decimal to accept it"},
  };
  for (const auto& c : cases) {
    const std::string xml = "<notes>\n<flag>" + std::string(c.first) + "</flag>\n</notes>";
    const tessaform::ReadError error = ErrorOf([&] { notes::ReadString(xml); });
    EXPECT_EQ(error.what(), std::string(c.second));
  }
  // A control for the cases above: the same element with an accepted spelling reads without an
  // error, and gives false as a value and not as an absent one.
  EXPECT_EQ(notes::ReadString("<notes><flag>false</flag></notes>").flag, false);
}

TEST(BindingReadTest, TellsOfATruncatedOrMissingFile) {
  TempDir dir;
  const std::string whole = ReadFile(kFixture);
  const std::string cut = dir.Write("cut.xml", whole.substr(0, whole.find("Bob") + 2));
  const tessaform::ReadError truncated = ErrorOf([&] { orders::Read(cut); });
  EXPECT_EQ(truncated.line(), 11);
  EXPECT_EQ(truncated.path(), "/orders/order/customer");

  const std::string missing = dir.path() + "/missing.xml";
  const tessaform::ReadError absent = ErrorOf([&] { orders::Read(missing); });
  EXPECT_EQ(absent.line(), 0);
  EXPECT_EQ(absent.path(), "");
  EXPECT_EQ(std::string(absent.what()), "cannot read " + missing + ": No such file or directory");
}

TEST(BindingReadTest, NeverReadsAnExternalEntity) {
  TempDir dir;
  const std::string secret = dir.Write("secret.txt", "SECRET");
  const std::string sample =
      dir.Write("sample.xml", "<!DOCTYPE orders [<!ENTITY e SYSTEM '" + secret +
                                  "'>]><orders xmlns='urn:example:orders'><order id='1'>"
                                  "<customer>&e;</customer><amount>1</amount></order></orders>");
  // The watch starts after the test has written both files, so what it sees comes from the read
  // alone.
  OpenWatch watch({secret});
  try {
    // Either outcome is accepted here, an empty customer or a ReadError, since how the parser
    // treats the reference is not the point. What decides is the check below that the file was not
    // opened.
    EXPECT_EQ(orders::Read(sample).order.at(0).customer, "");
  } catch (const tessaform::ReadError&) {
  }
  EXPECT_EQ(watch.Opened(), std::vector<std::string>{});
}

// Of text, and of elements without any, which libxml2 2.9 refuses itself
// as a loop of references, and the reader's count would refuse too, each
// element counting as a node of libxml2's own tree.
TEST(BindingReadTest, StopsAnEntityBombFast) {
  // Each entity holds ten references to the one before it, so a9 stands for 10 to the 9th copies
  // of the inner text. With three letters inside, a document of under a kilobyte would expand to 3
  // GB.
  const auto bomb = [](const std::string& inner, const std::string& use) {
    // The first entity is in double quotes because the inner text can hold single ones, as the
    // item's sku does; the others contain only references.
    std::string xml = "<!DOCTYPE orders [<!ENTITY a0 \"" + inner + "\">";
    for (int i = 1; i < 10; ++i) {
      const std::string previous = "&a" + std::to_string(i - 1) + ";";
      xml += "<!ENTITY a" + std::to_string(i) + " '";
      for (int j = 0; j < 10; ++j) xml += previous;
      xml += "'>";
    }
    return xml + "]><orders xmlns='urn:example:orders'><order id='1'>" + use + "</order></orders>";
  };
  // The first bomb expands inside a value, the second into child elements of an order that already
  // has its required ones, so the refusal can only be for the expansion.
  const struct {
    std::string xml;
    const char* path;
  } bombs[] = {
      {bomb("lol", "<customer>&a9;</customer>"), "/orders/order/customer"},
      {bomb("<item sku='s'/>", "<customer>c</customer><amount>1</amount>&a9;"),
       "/orders/order"},
  };
  for (const auto& b : bombs) {
    const auto start = std::chrono::steady_clock::now();
    const tessaform::ReadError error = ErrorOf([&] { orders::ReadString(b.xml); });
    // The bound is generous for a refusal and far too short for expanding a billion copies. The
    // time includes the parse up to the point of failure.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    // Searching backwards from position 0 makes this a test for a prefix, so the error may also
    // name an element deeper than the given path, such as an item inside the order.
    EXPECT_EQ(error.path().rfind(b.path, 0), 0u) << error.what();
  }
}

// No loop and no nesting: one entity of 100 KB, referenced again and again.
// libxml2 before 2.11 expands it anew at each reference when it builds no
// tree, and bounds it only in its own tree builder: 10 MB of such text, and
// past that ten times the document read. Later versions bound it
// themselves, tighter past 1 MB.
TEST(BindingReadTest, BoundsWhatAnEntityExpandsTo) {
  // The size of the expanded text is the number of references times 100,000 bytes, while each
  // reference adds only three bytes to the document.
  const auto document = [](int references) {
    std::string xml = "<!DOCTYPE orders [<!ENTITY e '" + std::string(100000, 'x') +
                      "'>]><orders xmlns='urn:example:orders'><order id='1'><customer>";
    for (int i = 0; i < references; ++i) xml += "&e;";
    return xml + "</customer><amount>1</amount></order></orders>";
  };
  // Nine references give 900,000 bytes, which stays under the 1 MB where later versions of libxml2
  // become stricter, so this must read with each of them. The thousand references below would make
  // 100 MB and must be refused.
  EXPECT_EQ(orders::ReadString(document(9)).order.at(0).customer.size(), 900000u);
  const tessaform::ReadError error = ErrorOf([&] { orders::ReadString(document(1000)); });
  EXPECT_EQ(error.path(), "/orders/order/customer") << error.what();
}

// Each way of reading orders: from the text, from a file, and record by
// record, the records put back in their list.
struct OrdersRead {
  const char* way;
  std::function<Orders(const std::string& xml)> read;
};

// The two ways that use a file keep a reference to the directory, so it has to outlive the
// returned list. Both write the same file name, which means that the reads must run one after
// another.
std::vector<OrdersRead> OrdersReads(const TempDir& dir) {
  return {
      {"ReadString", [](const std::string& xml) { return orders::ReadString(xml); }},
      {"Read", [&dir](const std::string& xml) { return orders::Read(dir.Write("doc.xml", xml)); }},
      {"ReadEach<Order>",
       [&dir](const std::string& xml) {
         std::vector<Order> records;
         Orders rest = orders::ReadEach<Order>(
             dir.Write("doc.xml", xml), [&](const Order& order) { records.push_back(order); });
         // ReadEach hands the records to the callback and returns the rest of the document with an
         // empty list. Filling it in makes the result comparable with that of the other two ways.
         rest.order = records;
         return rest;
       }},
  };
}

// Looks for a fragment only, so the position and path in front of it do not matter. It tells a
// refusal for length from other errors that the same document could cause.
bool NamesTheBound(const tessaform::ReadError& error) {
  return std::string(error.what()).find("longer than 10000000 bytes") != std::string::npos;
}

// A value is kept to libxml2's bound for a text of its tree, counted over
// every piece: written out and from entities; markup with its tags.
TEST(BindingReadTest, BoundsATextAtLibxml2sLength) {
  // The customer gets length minus 1,000,000 bytes written out, and the entity supplies the other
  // 1,000,000, so its total is exactly the length asked for. The subtraction is unsigned, so a
  // length below the entity's size must not be passed.
  const std::string entity(1000000, 'x');
  const auto document = [&](std::size_t length) {
    return "<!DOCTYPE orders [<!ENTITY e '" + entity + "'>]><orders xmlns='urn:example:orders'>\n" +
           "<order id='1'><customer>" + std::string(length - entity.size(), 'y') +
           "&e;</customer><amount>1</amount></order></orders>";
  };
  TempDir dir;
  for (const OrdersRead& way : OrdersReads(dir)) {
    // Both sides of the limit are tested: exactly 10,000,000 bytes must be read whole, and one
    // byte more must fail. Each way of reading has to draw the line at the same place.
    EXPECT_EQ(way.read(document(10000000)).order.at(0).customer.size(), 10000000u) << way.way;
    const tessaform::ReadError error = ErrorOf([&] { way.read(document(10000001)); });
    EXPECT_EQ(error.line(), 2) << way.way;
    EXPECT_EQ(error.path(), "/orders/order/customer") << way.way;
    EXPECT_TRUE(NamesTheBound(error)) << way.way << ": " << error.what();
  }
  // The seven bytes taken off are the start tag's three and the end tag's four, so the markup as a
  // whole has the length asked for.
  const auto markup = [](std::size_t length) {
    return "<b>" + std::string(length - 7, 'y') + "</b>";
  };
  const auto notes = [](const std::string& inner) {
    return "<notes><note urgent='true'>" + inner + "</note></notes>";
  };
  EXPECT_EQ(notes::ReadString(notes(markup(10000000))).note.at(0).markup, markup(10000000));
  // Comments are kept in markup too, each within libxml2's own bound.
  const std::string comment = "<!--" + std::string(5000000, 'y') + "-->";
  // Each comment is 5,000,007 bytes with its delimiters, under the limit alone, but the pair comes
  // to 10,000,014. This shows that the count runs over the whole markup and not over each piece.
  for (const std::string& inner : {markup(10000001), comment + comment}) {
    const tessaform::ReadError error = ErrorOf([&] { notes::ReadString(notes(inner)); });
    EXPECT_EQ(error.path().rfind("/notes/note", 0), 0u) << error.path();
    EXPECT_TRUE(NamesTheBound(error)) << error.what();
  }
}

// libxml2 keeps an attribute value to 10,000,000 bytes; past that, written
// out or made by entities, the read fails as the document's fault, never as
// a lack of memory. libxml2 2.9 refuses a written-out start tag of that size
// already.
TEST(BindingReadTest, TellsAnAttributePastLibxml2sBoundAsAReadError) {
  const std::string entity(1000000, 'x');
  // Five references supply 5,000,000 bytes and the rest is written out, so the start tag as it
  // stands in the document is only about half as long as the value it makes. That lets the value
  // reach the limit without the tag itself being refused for its size.
  const auto fromEntities = [&](std::size_t length) {
    return "<!DOCTYPE orders [<!ENTITY e '" + entity + "'>]><orders xmlns='urn:example:orders'>" +
           "<order id='1' status='" + std::string(length - 5 * entity.size(), 'y') +
           "&e;&e;&e;&e;&e;'><customer/><amount>1</amount></order></orders>";
  };
  const std::string writtenOut = "<orders xmlns='urn:example:orders'><order id='1' status='" +
                                 std::string(10000001, 'y') +
                                 "'><customer/><amount>1</amount></order></orders>";
  TempDir dir;
  for (const OrdersRead& way : OrdersReads(dir)) {
    EXPECT_EQ(way.read(fromEntities(10000000)).order.at(0).status.value_or("").size(), 10000000u)
        << way.way;
    // Both documents have a value of 10,000,001 bytes, one past the limit, and all the ways of
    // reading must describe them alike, whether the length comes from entities or not.
    for (const std::string& xml : {fromEntities(10000001), writtenOut}) {
      const tessaform::ReadError error = ErrorOf([&] { way.read(xml); });
      EXPECT_TRUE(NamesTheBound(error)) << way.way << ": " << error.what();
    }
  }
}

TEST(BindingReadTest, TellsThatADirectoryIsOne) {
  TempDir dir;
  // The reason is taken from strerror, so the test holds whatever wording the platform uses for
  // EISDIR. The message has no line or path, as nothing was parsed.
  const std::string expected = "cannot read " + dir.path() + ": " + std::strerror(EISDIR);
  EXPECT_EQ(std::string(ErrorOf([&] { orders::Read(dir.path()); }).what()), expected);
  EXPECT_EQ(std::string(
                ErrorOf([&] { orders::ReadEach<Order>(dir.path(), [](const Order&) {}); }).what()),
            expected);
}

// The entity's text has lines of its own; its reference is on line 6.
TEST(BindingReadTest, TellsAnErrorInsideAnEntityAtItsReference) {
  // Only a fragment of each message is compared, as the wording for text that is not well-formed
  // belongs to libxml2.
  const struct {
    const char* what;
    std::string entity;
    const char* path;
    const char* fragment;
  } cases[] = {
      {"bad value", "\n\n<amount>x</amount>", "/orders/order/amount", "expected a number"},
      {"not well-formed", "\n\n<amount>1</x>", "/orders/order/amount", "mismatch"},
  };
  for (const auto& c : cases) {
    const std::string xml = "<!DOCTYPE orders [<!ENTITY e '" + c.entity + "'>]>" + kHead +
                            "<order id='1'>\n<customer/>\n&e;\n</order></orders>";
    const tessaform::ReadError error = ErrorOf([&] { orders::ReadString(xml); });
    EXPECT_EQ(error.line(), 6) << c.what << ": " << error.what();
    EXPECT_EQ(error.path(), c.path) << c.what;
    EXPECT_NE(std::string(error.what()).find(c.fragment), std::string::npos)
        << c.what << ": " << error.what();
  }
}

TEST(BindingMarkupTest, KeepsInnerMarkupAsWritten) {
  // The character reference for a line break inside the attribute has to survive as a reference:
  // written as a plain line break, it would be turned into a space at the next read.
  const std::string inner =
      "Hi <b class=\"x&amp;y&#10;\">bold</b><!-- c --><?pi data?><![CDATA[<raw>]]> &amp; &lt;"
      "<e/><p:q xmlns:p=\"urn:p\" p:a=\"1\"/>";
  const notes::Notes read = notes::ReadString("<notes><note urgent='true'>" + inner +
                                              "</note><note urgent='false'/>"
                                              "</notes>");
  ASSERT_EQ(read.note.size(), 2u);
  EXPECT_TRUE(read.note[0].urgent);
  EXPECT_EQ(read.note[0].markup, inner);
  EXPECT_FALSE(read.note[1].urgent);
  // A note without content has empty markup; the field is a plain string with no separate state
  // for absent.
  EXPECT_EQ(read.note[1].markup, "");
  // Writing must put the markup in as it is. If the writer escaped it like ordinary text, the
  // second read would return escaped tags in place of the elements.
  const notes::Notes again = notes::ReadString(notes::WriteString(read));
  ASSERT_EQ(again.note.size(), 2u);
  EXPECT_EQ(again.note[0].markup, inner);
  EXPECT_EQ(again.note[1].markup, "");
}

TEST(BindingStreamTest, HandsOverEachRecordAndKeepsNone) {
  std::vector<Order> records;
  // The callback receives each record by reference and copies it into the vector. The fixture has
  // two, so the comparison below checks their order as well as their content.
  const Orders rest =
      orders::ReadEach<Order>(kFixture, [&](const Order& order) { records.push_back(order); });
  EXPECT_EQ(records, FixtureOrders().order);
  EXPECT_TRUE(rest.order.empty());
}

// A list grows by guesses from the share of the input read; past each guess,
// and with much more input after the list than in it, every record is kept.
TEST(BindingReadTest, ReadsLongListsWhateverFollowsThem) {
  constexpr int kOrders = 9000;  // past several guesses
  Orders many;
  for (int i = 0; i < kOrders; ++i) {
    const std::int64_t id = i;
    // The customer's length runs from 0 to 49 and starts over, so records differ in size and a
    // guess made from the first ones does not fit the later ones exactly.
    many.order.push_back({id, std::nullopt, std::string(i % 50, 'c'), 0.5, {}, std::nullopt});
  }
  const std::string xml = orders::WriteString(many);
  const std::string trailing = "<!--" + std::string(4 << 20, 'x') + "-->";
  // The 4 MiB comment goes in front of the last closing tag, so it is still inside the root and
  // after all the records. The share of input read is then small when the list ends, which
  // misleads a guess based on it.
  const std::string padded = xml.substr(0, xml.rfind("</orders>")) + trailing + "</orders>\n";

  TempDir dir;
  for (const std::string& text : {xml, padded}) {
    EXPECT_EQ(orders::ReadString(text), many);
    EXPECT_EQ(orders::Read(dir.Write("many.xml", text)), many);
    // Counting is enough here, since the two reads above have compared the content of each record.
    std::size_t handed = 0;
    orders::ReadEach<Order>(dir.Write("many.xml", text), [&](const Order&) { ++handed; });
    EXPECT_EQ(handed, static_cast<std::size_t>(kOrders));
  }
}

TEST(BindingThreadTest, ThreadsReadAtOnce) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 100;
  // One counter for each thread, made before any starts. Each thread writes only its own element
  // and the vector is not resized, so no lock is needed.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &mismatches] {
      Orders expected = FixtureOrders();
      // Each thread has its own name in its document, so data that strayed from one thread's read
      // into another's would show as a mismatch.
      expected.order[0].customer = "thread " + std::to_string(t);
      const std::string xml = orders::WriteString(expected);
      for (int round = 0; round < kRounds; ++round) {
        if (orders::ReadString(xml) != expected) ++mismatches[t];
      }
    });
  }
  // All threads must be joined before the counters are read, which also keeps the vector alive for
  // as long as they refer to it.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

// A thread keeps its parser, its tables and its buffers from one read to
// the next: each read still reads as the first. A read inside a stream's
// callback gets its own; a read that failed halfway leaves nothing behind;
// one that grew the parser's names past their bound leaves the next to a
// parser whose names are another dictionary's.
TEST(BindingReuseTest, EachReadOfAThreadReadsAsTheFirst) {
  // Each of the two records starts a full read of the same file while the outer one is halfway, so
  // two reads are expected. If both shared one parser, the inner read would destroy the outer
  // one's state.
  std::vector<Orders> readInside;
  orders::ReadEach<Order>(kFixture,
                          [&](const Order&) { readInside.push_back(orders::Read(kFixture)); });
  EXPECT_EQ(readInside, std::vector<Orders>(2, FixtureOrders()));

  // The item's text is no integer, so the read fails when the order already has an id, a customer
  // and an amount. None of these may appear in the read that follows.
  const std::string halfway =
      "<orders xmlns='urn:example:orders'><order id='1'><customer>Ann</customer>"
      "<amount>0.5</amount><item sku='a'>two</item></order></orders>";
  EXPECT_THROW(orders::ReadString(halfway), tessaform::ReadError);
  EXPECT_EQ(orders::Read(kFixture), FixtureOrders());

  std::string manyNames = "<orders xmlns='urn:example:orders'>";
  // These 30,000 distinct names are unknown to the binding and are skipped, but the parser still
  // has to store each of them in its dictionary.
  for (int i = 0; i < 30000; ++i) manyNames += "<n" + std::to_string(i) + "/>";
  manyNames += "</orders>";
  EXPECT_TRUE(orders::ReadString(manyNames).order.empty());
  EXPECT_EQ(orders::Read(kFixture), FixtureOrders());
  EXPECT_EQ(orders::ReadString(orders::WriteString(FixtureOrders())), FixtureOrders());

  // What one document's DOCTYPE declares is none of the next's.
  const std::string declaring =
      "<!DOCTYPE orders [<!ATTLIST order status CDATA 'open'><!ENTITY who 'Ann'>]>"
      "<orders xmlns='urn:example:orders'><order id='1'><customer>&who;</customer>"
      "<amount>1</amount></order></orders>";
  const Orders declared = orders::ReadString(declaring);
  ASSERT_EQ(declared.order.size(), 1u);
  // The order in this document has no status of its own; the value comes from the default in the
  // DOCTYPE's attribute list.
  EXPECT_EQ(declared.order[0].status, "open");
  EXPECT_EQ(declared.order[0].customer, "Ann");
  // Cuts the DOCTYPE off, leaving a document that refers to an entity it does not declare.
  const std::string undeclared = declaring.substr(declaring.find("]>") + 2);
  // Puts Bob in place of the reference, whose five characters are skipped. The result is a
  // document that reads without any declaration, so a status in it could only be a default left
  // over from the read before.
  const std::string plain = undeclared.substr(0, undeclared.find("&who;")) + "Bob" +
                            undeclared.substr(undeclared.find("&who;") + 5);
  const Orders next = orders::ReadString(plain);
  ASSERT_EQ(next.order.size(), 1u);
  EXPECT_EQ(next.order[0].status, std::nullopt);
  // The declaring document is read once more, so that the entity has just been known when the next
  // read refers to it. Had the declaration survived, that read would succeed.
  orders::ReadString(declaring);
  EXPECT_THROW(orders::ReadString(undeclared), tessaform::ReadError);
}

TEST(BindingWriteTest, WritesIndentedEscapedDocuments) {
  Orders document = FixtureOrders();
  // In an attribute, a tab, line break or carriage return must be written as a reference, since a
  // parser turns the plain character into a space.
  document.order[0].status = "a\tb\nc\rd \"q\" <&>";
  // In an element's text a line break can stand as it is, but a carriage return cannot: a parser
  // would merge it with the line break after it. The greater-than sign is escaped only where it
  // ends a CDATA-like sequence, which XML forbids in text.
  document.order[0].customer = " <A&B> ]]> \r\n";
  // The nearest double to 0.1 must be written as 0.1 and not with all its digits.
  document.order[0].amount = 0.1;
  document.order[1].amount = -1e300;
  // The second order shows that an absent status and note are left out altogether, not written as
  // empty. The customer's own white space is kept without any indentation added, because that
  // would become part of its value.
  EXPECT_EQ(orders::WriteString(document),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<orders xmlns=\"urn:example:orders\" xmlns:x=\"urn:example:extra\">\n"
            "  <order id=\"1\" status=\"a&#9;b&#10;c&#13;d &quot;q&quot; &lt;&amp;>\">\n"
            "    <customer> &lt;A&amp;B> ]]&gt; &#13;\n</customer>\n"
            "    <amount>0.1</amount>\n"
            "    <item sku=\"a\">2</item>\n"
            "    <item sku=\"b\"/>\n"
            "    <x:note>first &amp; only</x:note>\n"
            "  </order>\n"
            "  <order id=\"2\">\n"
            "    <customer>Bob</customer>\n"
            "    <amount>-1e+300</amount>\n"
            "  </order>\n"
            "</orders>\n");
}

TEST(BindingWriteTest, WhatIsWrittenReadsBackTheSame) {
  Orders document = FixtureOrders();
  document.order[0].status = "\t two  spaces\r\n";
  // The customer holds the five characters of an escaped ampersand as plain data. They must come
  // back as five characters, so the writer has to escape the ampersand once more.
  document.order[0].customer = "\n  indented ]]> &amp; \r\n";
  // This is the smallest positive double, and the next amount needs 17 significant digits. Either
  // would change if numbers were written with a fixed, smaller precision.
  document.order[0].amount = 5e-324;
  document.order[1].amount = 0.30000000000000004;
  document.order[1].id = INT64_MIN;
  // An empty note differs from none: it is written as an element and has to read back as an empty
  // string, not as nullopt.
  document.order[1].note = "";
  document.order[1].item.push_back({"", INT64_MAX});
  EXPECT_EQ(orders::ReadString(orders::WriteString(document)), document);

  TempDir dir;
  const std::string path = dir.path() + "/orders.xml";
  orders::Write(document, path);
  EXPECT_EQ(orders::Read(path), document);
  // The listing must hold the target alone, so a temporary file left by a successful write would
  // fail here.
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"orders.xml"});
}

// Returns the message of the refusal, or an empty string if the document can be written. The
// written text itself is dropped; callers that need it write the document again.
std::string WriteErrorOf(const Orders& document) {
  try {
    orders::WriteString(document);
  } catch (const tessaform::WriteError& error) {
    return error.what();
  }
  return "";
}

// What XML cannot hold is refused, naming where it is, before any file is
// touched; what it can hold reads back as it was.
TEST(BindingWriteTest, RefusesWhatXmlCannotHold) {
  const std::string notXml = "bytes that are not UTF-8, or a character that XML cannot hold";
  // The offset counts bytes from 0 and names the first byte of the bad sequence, not the byte
  // where it goes wrong: in the row cut short, the sequence begins after the a, hence byte 1. The
  // first row passes its length because a C string would end at the zero byte. The last row must
  // be accepted; it holds characters of two, three and four bytes up to U+10FFFF.
  const std::pair<std::string, std::string> customers[] = {
      {std::string("a\0b", 3), notXml + ", at byte 1"},
      {"a\x1b", notXml + ", at byte 1"},
      {"\xff", notXml + ", at byte 0"},
      {"ab\xc0\xaf", notXml + ", at byte 2"},        // an overlong '/'
      {"\xe0\x80\xaf", notXml + ", at byte 0"},      // overlong again
      {"x\xed\xa0\x80", notXml + ", at byte 1"},     // a surrogate
      {"\xef\xbf\xbe", notXml + ", at byte 0"},      // U+FFFE
      {"\xef\xbf\xbf", notXml + ", at byte 0"},      // U+FFFF
      {"\xf4\x90\x80\x80", notXml + ", at byte 0"},  // past U+10FFFF
      {"a\xe2\x82", notXml + ", at byte 1"},         // cut short
      {"\xc3(", notXml + ", at byte 0"},             // no continuation
      {"\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \xef\xbf\xbd \xf4\x8f\xbf\xbf \t\r\n", ""}};
  for (const auto& [customer, why] : customers) {
    Orders document = FixtureOrders();
    document.order[0].customer = customer;
    const std::string error = WriteErrorOf(document);
    // An empty reason in the table means that no error is expected, so the path's prefix is left
    // out as well.
    EXPECT_EQ(error, why.empty() ? "" : "cannot write /orders/order/customer: " + why) << customer;
    if (why.empty()) {
      EXPECT_EQ(orders::ReadString(orders::WriteString(document)), document);
    }
  }
  Orders document = FixtureOrders();
  document.order[1].status = "\xff";
  EXPECT_EQ(WriteErrorOf(document),
            "cannot write /orders/order/@status: " + notXml + ", at byte 0");
  notes::Notes notes = notes::ReadString("<notes><note urgent='true'>a <b>b</b></note></notes>");
  // The bad byte is set directly in the record, as no read could have produced it. Five bytes come
  // before it, the letter, the space and the three of the start tag, which gives byte 5.
  notes.note[0].markup = "a <b>\xc3</b>";
  try {
    notes::WriteString(notes);
    ADD_FAILURE() << "markup that is not UTF-8 was written";
  } catch (const tessaform::WriteError& error) {
    EXPECT_EQ(std::string(error.what()), "cannot write /notes/note: " + notXml + ", at byte 5");
  }
  document = FixtureOrders();
  // The reader refuses the texts nan and inf as numbers, so a value written that way could not be
  // read back.
  document.order[0].amount = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(WriteErrorOf(document),
            "cannot write /orders/order/amount: a number that is not finite, which XML cannot "
            "hold");
}

// Whether libxml2 takes `text` as the content of an element, with only the
// characters that markup would take for its own escaped.
bool LibxmlTakes(const std::string& text) {
  // The loop copies each other byte unchanged, including zero bytes and broken UTF-8, because it
  // is libxml2's verdict on exactly those that is wanted.
  std::string xml = "<r>";
  for (char c : text) xml += c == '<' ? "&lt;" : c == '&' ? "&amp;" : std::string(1, c);
  xml += "</r>";
  // Without the recover option, the result is null for a document that is not well-formed. The
  // first two flags keep the many expected refusals from printing messages, and xmlFreeDoc accepts
  // null.
  xmlDocPtr document = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, "UTF-8",
                                     XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_NONET);
  xmlFreeDoc(document);
  return document != nullptr;
}

// The writer refuses a text exactly where libxml2 would refuse the document
// that holds it, on random texts of the bytes where UTF-8 and XML draw lines.
TEST(BindingWriteTest, RefusesWhatLibxml2Refuses) {
  // The bytes lie on both sides of the limits: the last ASCII byte and the first continuation
  // byte, the overlong leads 0xc0 and 0xc1 beside 0xc2, 0xed for surrogates, and 0xf4 beside 0xf5,
  // which starts no character. Random bytes from the full range would reach these limits far less
  // often.
  const unsigned char edges[] = {0x00, 0x09, 0x0a, 0x0d, 0x1f, 'a',  0x7f, 0x80, 0x8f, 0x90,
                                 0x9f, 0xa0, 0xaf, 0xbe, 0xbf, 0xc0, 0xc1, 0xc2, 0xc3, 0xdf,
                                 0xe0, 0xe2, 0xed, 0xee, 0xef, 0xf0, 0xf4, 0xf5, 0xff};
  // The seed is fixed and the generator's sequence is laid down by the C++ standard, so a failing
  // text turns up again on the next run.
  std::mt19937 random(20270101);
  for (int trial = 0; trial < 3000; ++trial) {
    std::string text;
    // The length, 1 to 4, is drawn once when the loop starts. Four bytes are enough for the
    // longest UTF-8 sequence, and shorter texts cover sequences that are cut off.
    for (std::size_t length = 1 + random() % 4; text.size() < length;)
      text += static_cast<char>(edges[random() % sizeof edges]);
    Orders document = FixtureOrders();
    document.order[0].customer = text;
    const bool written = WriteErrorOf(document).empty();
    EXPECT_EQ(written, LibxmlTakes(text)) << testing::PrintToString(text);
    if (written) {
      // Being accepted is not enough: the text must also return unchanged, which for a carriage
      // return requires that it was written as a reference.
      EXPECT_EQ(orders::ReadString(orders::WriteString(document)).order[0].customer, text);
    }
  }
}

// A failed write leaves the previous file and no temporary file.
class BindingWriteFailureTest : public testing::Test {
 protected:
  void SetUp() override { old_ = dir_.Write("orders.xml", "old"); }
  // The directory must hold exactly the old file, so a test that creates other entries has to
  // remove them before it calls this.
  void ExpectOldFileKept() {
    EXPECT_EQ(ReadFile(old_), "old");
    EXPECT_EQ(ListDir(dir_.path()), std::vector<std::string>{"orders.xml"});
  }
  TempDir dir_;
  std::string old_;
};

TEST_F(BindingWriteFailureTest, DiskFull) {
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  // Writing past the file size limit raises SIGXFSZ, which ends the process by default. Ignored,
  // it lets the write return an error instead, so this has to come before the limit is lowered.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = previous;
  // The fixture's document is longer than 64 bytes, so the write fails partway. Only the soft
  // limit changes, as a process without privileges could not raise a lowered hard limit again.
  small.rlim_cur = 64;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  EXPECT_THROW(orders::Write(FixtureOrders(), old_), tessaform::WriteError);
  // The limit and the handler hold for the whole process and must be put back before other code
  // writes files. The check above is an EXPECT for that reason: it does not leave the test when it
  // fails.
  setrlimit(RLIMIT_FSIZE, &previous);
  std::signal(SIGXFSZ, oldHandler);
  ExpectOldFileKept();
}

TEST_F(BindingWriteFailureTest, NameIsADirectoryOrItsDirectoryIsMissing) {
  std::filesystem::create_directory(dir_.path() + "/sub");
  EXPECT_THROW(orders::Write(FixtureOrders(), dir_.path() + "/sub"), tessaform::WriteError);
  EXPECT_THROW(orders::Write(FixtureOrders(), dir_.path() + "/none/orders.xml"),
               tessaform::WriteError);
  // The helper expects the old file alone, so the directory has to go first. This call removes
  // only an empty directory and throws otherwise, so a temporary file left inside it would fail
  // the test too.
  std::filesystem::remove(dir_.path() + "/sub");
  ExpectOldFileKept();
}

TEST_F(BindingWriteFailureTest, SaysWhatIsInTheWay) {
  const std::string fifo = dir_.path() + "/pipe";
  const std::string sub = dir_.path() + "/sub";
  // A blocking open of a FIFO for writing waits for a reader, and this test has none, so the
  // writer must find out what the path is before it opens it that way.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(std::filesystem::create_directory(sub));
  const std::pair<std::string, std::string> cases[] = {
      {fifo, "cannot write " + fifo + ": it is not a regular file"},
      {sub, "cannot write " + sub + ": it is a directory"}};
  for (const auto& [path, message] : cases) {
    try {
      // Calls the function for files directly, with plain text, so that no binding or XML takes
      // part in the outcome.
      tf::WriteFile(path, "new");
      ADD_FAILURE() << "wrote " << path;
    } catch (const tessaform::WriteError& error) {
      EXPECT_EQ(error.what(), message);
    }
  }
  // The pipe must still be a pipe: a temporary file renamed over it would have replaced it without
  // any error. The directory must have stayed empty in the same way.
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(std::filesystem::is_empty(sub));
  std::filesystem::remove(fifo);
  std::filesystem::remove(sub);
  ExpectOldFileKept();
}

}  // namespace
