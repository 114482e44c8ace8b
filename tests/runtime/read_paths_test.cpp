// One table of documents, each read through every path of a typed binding:
// Read from a file, ReadString, and ReadEach<Record> from a file and from a
// text. Every path must give the same verdict, line, column and element
// path, and for a document that reads the same values: the records handed
// over are those of the row's document in the order they close, and what
// ReadEach returns is that document without them. The bindings are those
// generated at build time from binding_samples/orders.xml, shapes.xml and
// tracks.xml, whose points stand in segments of tracks and in a route.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "OrdersBinding.h"
#include "ShapesBinding.h"
#include "TracksBinding.h"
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

// The functions of one binding, with the records that its ReadEach streams.
template <class Document, class Record>
struct Binding {
  using OnRecord = std::function<void(const Record&)>;
  Document (*read)(const std::string&, const ReadOptions&);
  Document (*readString)(std::string_view, const ReadOptions&);
  Document (*readEach)(const std::string&, const OnRecord&, const ReadOptions&);
  Document (*readEachString)(std::string_view, const OnRecord&, const ReadOptions&);
  // Takes the records out of every list that holds them, in the order they close.
  std::vector<Record> (*takeRecords)(Document&);
};

template <class Record>
void MoveAll(std::vector<Record>& from, std::vector<Record>& to) {
  to.insert(to.end(), from.begin(), from.end());
  from.clear();
}

std::vector<orders::Order> TakeOrders(orders::Orders& d) {
  std::vector<orders::Order> taken;
  MoveAll(d.order, taken);
  return taken;
}

std::vector<shapes::A> TakeAs(shapes::R& d) {
  std::vector<shapes::A> taken;
  MoveAll(d.a, taken);
  return taken;
}

// The route follows the tracks in the documents of the rows.
std::vector<tracks::Pt> TakePoints(tracks::Gpx& d) {
  std::vector<tracks::Pt> taken;
  for (tracks::Trk& track : d.trk) {
    for (tracks::Seg& segment : track.seg) MoveAll(segment.pt, taken);
  }
  if (d.route) MoveAll(d.route->pt, taken);
  return taken;
}

std::vector<tracks::Seg> TakeSegments(tracks::Gpx& d) {
  std::vector<tracks::Seg> taken;
  for (tracks::Trk& track : d.trk) MoveAll(track.seg, taken);
  return taken;
}

// A binding's Read and ReadString, and its ReadEach<Record>.
#define TESSAFORM_STREAMING(name, ns, Document, Record, take)                                 \
  const Binding<ns::Document, ns::Record> name = {                                            \
      ns::Read, ns::ReadString,                                                               \
      [](const std::string& file, const Binding<ns::Document, ns::Record>::OnRecord& on,      \
         const ReadOptions& options) { return ns::ReadEach<ns::Record>(file, on, options); }, \
      [](std::string_view text, const Binding<ns::Document, ns::Record>::OnRecord& on,        \
         const ReadOptions& options) {                                                        \
        return ns::ReadEachString<ns::Record>(text, on, options);                             \
      },                                                                                      \
      take};
TESSAFORM_STREAMING(kOrders, orders, Orders, Order, TakeOrders)
TESSAFORM_STREAMING(kShapes, shapes, R, A, TakeAs)
TESSAFORM_STREAMING(kTrackPoints, tracks, Gpx, Pt, TakePoints)
TESSAFORM_STREAMING(kTrackSegments, tracks, Gpx, Seg, TakeSegments)
#undef TESSAFORM_STREAMING

// Runs one path, whose `read` takes the callback for records. Read and
// ReadString hand nothing over: their records are all in the document.
template <class Document, class Record, class Read>
Outcome Attempt(const Binding<Document, Record>& binding, std::optional<Document> expected,
                const Read& read) {
  Outcome outcome;
  std::vector<Record> handed;
  try {
    Document document = read([&](const Record& record) { handed.push_back(record); });
    std::vector<Record> records = handed;
    const std::vector<Record> kept = binding.takeRecords(document);
    records.insert(records.end(), kept.begin(), kept.end());
    outcome.expectedValues =
        expected && records == binding.takeRecords(*expected) && document == *expected;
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
  r.price.emplace().text = "list";
  r.price->text_2 = 5;
  r.p.emplace().markup = "m";
  r.p->text = "t";
  r.p->markup_2 = "one <b xmlns=\"urn:r\">two</b>";
  r.x.emplace().item = {{1}, {2}};
  r.y.emplace().item.resize(2);  // by member, whatever the types: the second has no <n>
  r.y->item[0].n = 3;
  return r;
}

// No `a`, whose namespace undeclaration the row of its own tries.
shapes::R ClashingMembers() {
  shapes::R r = ShapesSample();
  r.a.clear();
  r.price->text = "a <b>";
  r.price->text_2 = -3;
  r.p->markup = "m&m";
  r.p->text = "t\"";
  r.p->markup_2 = "x <i xmlns=\"urn:r\">y</i>";
  return r;
}

// The binding's own written document, which must read back as `value`.
Trial ShapesWritten(const shapes::R& value) {
  return {shapes::WriteString(value), Through(kShapes, std::optional<shapes::R>(value))};
}

// ---------------------------------------------------------------- tracks

tracks::Pt Point(std::int64_t n, double ele) { return {n, ele}; }

tracks::Seg Segment(std::vector<tracks::Pt> points) { return {std::move(points)}; }

// What binding_samples/tracks.xml holds.
tracks::Gpx TracksSample() {
  tracks::Gpx gpx;
  gpx.trk = {{"a", {Segment({Point(1, 1.5), Point(2, 2.5)}), Segment({Point(3, 3.5)})}},
             {"b", {Segment({Point(4, 4.5)})}}};
  gpx.route.emplace().pt = {Point(5, 5.5), Point(6, 6.5)};
  return gpx;
}

template <class Record>
Trial TracksTrial(const Binding<tracks::Gpx, Record>& binding, std::string document,
                  std::optional<tracks::Gpx> expected = std::nullopt) {
  return {std::move(document), Through(binding, std::move(expected))};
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
      // What an element lacks is told at its start tag, whose '>' libxml2
      // is at then, with the option that would accept it.
      {"MissingRequiredElement",
       [] {
         return OrdersTrial(kHead + kFirst + kFirst +
                            "<order id='3'>\n<amount>3</amount>\n</order>\n" + kFirst +
                            "</orders>\n");
       },
       Fails(4, 14, "/orders/order",
             "missing required element <customer>; generate with --optional "
             "/orders/order/customer to accept it$",
             2)},
      {"MissingRequiredAttribute",
       [] {
         return OrdersTrial(kHead + kFirst +
                            "<order status='open'>\n<customer>Bob</customer>\n"
                            "<amount>1</amount>\n</order>\n</orders>\n");
       },
       Fails(3, 21, "/orders/order",
             "missing required attribute id; generate with --optional /orders/order/@id to "
             "accept it$",
             1)},
      // The error path keeps the prefixes, the option's path takes local names.
      {"MissingElementUnderPrefixes",
       [] {
         return OrdersTrial(
             "<o:orders xmlns:o='urn:example:orders'>\n<o:order id='1'>\n"
             "<o:amount>1</o:amount>\n</o:order>\n</o:orders>\n");
       },
       Fails(2, 16, "/o:orders/o:order",
             "missing required element <customer>; generate with --optional "
             "/orders/order/customer to accept it$",
             0)},
      {"RepeatedSingleField",
       [] {
         return OrdersTrial(kHead + kFirst +
                            "<order id='2'>\n<customer>Bob</customer>\n<customer>Eve</customer>\n"
                            "<amount>1</amount>\n</order>\n</orders>\n");
       },
       Fails(5, 10, "/orders/order/customer",
             "element <customer> appears more than once; generate with --list "
             "/orders/order/customer to accept it$",
             1)},
      {"ElementValueOfAnotherType",
       [] {
         return OrdersTrial(kHead + kFirst +
                            "<order id='2'>\n<customer>Bob</customer>\n<amount>1,5</amount>\n"
                            "</order>\n</orders>\n");
       },
       Fails(5, 21, "/orders/order/amount",
             "expected a number, found \"1,5\"; generate with --type "
             "/orders/order/amount=string to accept it$",
             1)},
      {"AttributeValueOfAnotherType",
       [] {
         return OrdersTrial(kHead + kFirst +
                            "<order id='two'>\n<customer>Bob</customer>\n<amount>1</amount>\n"
                            "</order>\n</orders>\n");
       },
       Fails(3, 16, "/orders/order",
             "attribute id: expected an integer, found \"two\"; generate with --type "
             "/orders/order/@id=string to accept it$",
             1)},
      // ---- records below records
      {"PointsInSegmentsAndInARoute",
       [] { return TracksTrial(kTrackPoints, ReadFile(TESSAFORM_TRACKS_SAMPLE), TracksSample()); },
       Succeeds()},
      {"SegmentsWithTheirPoints",
       [] {
         return TracksTrial(kTrackSegments, ReadFile(TESSAFORM_TRACKS_SAMPLE), TracksSample());
       },
       Succeeds()},
      {"NestedRecordLacksAnAttribute",
       [] {
         return TracksTrial(kTrackPoints,
                            "<gpx>\n<trk name='a'>\n<seg>\n<pt n='1'><ele>1</ele></pt>\n"
                            "<pt><ele>2</ele></pt>\n</seg>\n</trk>\n</gpx>\n");
       },
       Fails(5, 4, "/gpx/trk/seg/pt",
             "missing required attribute n; generate with --optional /gpx/trk/seg/pt/@n to "
             "accept it$",
             1)},
      {"RecordOfTheOtherParentLacksAnElement",
       [] {
         return TracksTrial(kTrackPoints,
                            "<gpx>\n<trk name='a'><seg><pt n='1'><ele>1</ele></pt></seg></trk>\n"
                            "<route>\n<pt n='2'>\n</pt>\n</route>\n</gpx>\n");
       },
       Fails(4, 10, "/gpx/route/pt",
             "missing required element <ele>; generate with --optional /gpx/route/pt/ele to "
             "accept it$",
             1)},
      {"SegmentsHandedOverBeforeABadValue",
       [] {
         return TracksTrial(kTrackSegments,
                            "<gpx>\n<trk name='a'><seg><pt n='1'><ele>1</ele></pt></seg>\n"
                            "<seg/></trk>\n<trk name='b'><seg>\n<pt n='3'><ele>x</ele></pt>\n"
                            "</seg></trk>\n</gpx>\n");
       },
       Fails(5, 23, "/gpx/trk/seg/pt/ele",
             "expected a number, found \"x\"; generate with --type /gpx/trk/seg/pt/ele=string "
             "to accept it$",
             2)},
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

// ---------------------------------------------------------------- callbacks

// Each point sees the document so far: its track is the last one, its
// segment the last of that track, and of the points only itself is in a
// list, as the last of its own: none handed over before stays.
TEST(ReadEachTest, TheCallbackSeesTheRecordsAroundIt) {
  struct Seen {
    std::int64_t point;
    std::size_t tracks;
    std::string track;
    std::size_t segments;
    std::size_t pointsKept;
    bool operator==(const Seen& o) const {
      return std::tie(point, tracks, track, segments, pointsKept) ==
             std::tie(o.point, o.tracks, o.track, o.segments, o.pointsKept);
    }
  };
  std::vector<Seen> seen;
  const tracks::Gpx rest = tracks::ReadEach<tracks::Pt>(
      TESSAFORM_TRACKS_SAMPLE, [&](const tracks::Pt& point, const tracks::Gpx& soFar) {
        tracks::Gpx copy = soFar;
        seen.push_back({point.n, soFar.trk.size(), soFar.trk.back().name.value_or(""),
                        soFar.trk.back().seg.size(), TakePoints(copy).size()});
      });
  const std::vector<Seen> expected = {
      {1, 1, "a", 1, 1}, {2, 1, "a", 1, 1}, {3, 1, "a", 2, 1},
      {4, 2, "b", 1, 1}, {5, 2, "b", 1, 1}, {6, 2, "b", 1, 1},
  };
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_TRUE(seen[i] == expected[i])
        << "point " << seen[i].point << ": " << seen[i].tracks << " tracks, the last "
        << seen[i].track << " of " << seen[i].segments << " segments; " << seen[i].pointsKept
        << " points kept";
  }
  tracks::Gpx empty = TracksSample();
  TakePoints(empty);
  EXPECT_EQ(rest, empty);
}

// A callback that returns false ends the read without an error, before the
// bad value further on; what was read until then is returned, the records
// handed over not among it. One that returns true goes on.
TEST(ReadEachTest, StopsWhereTheCallbackSaysSo) {
  const std::string xml =
      "<gpx><trk name='a'><seg><pt n='1'><ele>1</ele></pt><pt n='2'><ele>2</ele></pt>"
      "<pt n='3'><ele>3</ele></pt></seg></trk><trk name='b'><seg><pt n='x'/></seg></trk></gpx>";
  TempDir dir;
  const std::string file = dir.Write("stop.xml", xml);
  const std::function<tracks::Gpx(const std::function<bool(const tracks::Pt&)>&)> reads[] = {
      [&](const auto& on) { return tracks::ReadEach<tracks::Pt>(file, on); },
      [&](const auto& on) { return tracks::ReadEachString<tracks::Pt>(xml, on); },
  };
  for (const auto& read : reads) {
    std::vector<std::int64_t> handed;
    const tracks::Gpx rest = read([&](const tracks::Pt& point) {
      handed.push_back(point.n);
      return handed.size() < 2;
    });
    EXPECT_EQ(handed, (std::vector<std::int64_t>{1, 2}));
    ASSERT_EQ(rest.trk.size(), 1u);
    EXPECT_EQ(rest.trk[0].name, "a");
    ASSERT_EQ(rest.trk[0].seg.size(), 1u);
    EXPECT_TRUE(rest.trk[0].seg[0].pt.empty());
  }
  EXPECT_THROW(tracks::ReadEachString<tracks::Pt>(xml, [](const tracks::Pt&) { return true; }),
               tessaform::ReadError);
}

}  // namespace
