// Sample 1's records read as a user of pugixml would read them by hand: the
// document loaded whole with the default options, walked child by child,
// every value into the typed binding's own structs, so that the figures
// compare like for like with records::Read. Prints the sums as the typed
// driver does.
#include <charconv>
#include <cstdio>
#include <optional>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>

#include "RecordsBinding.h"
#include "sums.h"

namespace {

// The whole text or an error, as a careful user takes a number.
template <class Number>
Number NumberIn(const pugi::xml_node& node) {
  const char* text = node.child_value();
  const char* end = text + std::strlen(text);
  Number value{};
  const auto [stop, error] = std::from_chars(text, end, value);
  if (error != std::errc() || stop != end)
    throw std::runtime_error(std::string("no number in <") + node.name() + ">: \"" + text + "\"");
  return value;
}

std::optional<std::string> TextOf(const pugi::xml_node& parent, const char* name) {
  const pugi::xml_node child = parent.child(name);
  if (!child) return std::nullopt;
  return std::string(child.child_value());
}

void Fill(records::Record& record, const pugi::xml_node& node) {
  record.id = NumberIn<std::int64_t>(node.child("id"));
  record.name = node.child_value("name");
  record.email = node.child_value("email");
  record.address = node.child_value("address");
  record.created = node.child_value("created");
  record.amount = NumberIn<double>(node.child("amount"));
  record.status = node.child_value("status");
  record.note = node.child_value("note");
}

records::Export Read(const std::string& path) {
  pugi::xml_document document;
  const pugi::xml_parse_result loaded = document.load_file(path.c_str());
  if (!loaded)
    throw std::runtime_error(path + ": " + loaded.description() + " at byte " +
                             std::to_string(loaded.offset));
  const pugi::xml_node root = document.child("export");
  if (!root) throw std::runtime_error(path + ": no <export>");

  records::Export read;
  if (const pugi::xml_node meta = root.child("meta")) {
    read.meta.emplace();
    read.meta->name = TextOf(meta, "name");
    read.meta->created = TextOf(meta, "created");
    read.meta->source = TextOf(meta, "source");
  }
  if (const pugi::xml_node list = root.child("records")) {
    read.records.emplace();
    for (const pugi::xml_node record : list.children("record"))
      Fill(read.records->record.emplace_back(), record);
  }
  if (const pugi::xml_node total = root.child("total")) read.total = NumberIn<std::int64_t>(total);
  return read;
}

}  // namespace

int main(int argc, char* argv[]) { return RunReader("pugixml-reader", argc, argv, Read); }
