// Sample 1's records read as a user of libxml2's SAX2 would read them by
// hand: three callbacks and a small state machine over the element names,
// the text appended to the field at hand and numbers parsed at their end
// tag, straight into the typed binding's own structs. It parses as the
// typed reader does, entities expanded and no network. Prints the sums as
// the typed driver does. With callbacks that do nothing, it measures what
// libxml2 costs alone.
#include <libxml/parser.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "RecordsBinding.h"
#include "sums.h"

namespace {

// The element whose children come next.
enum class Place { kDocument, kExport, kMeta, kRecords, kRecord, kValue };

// What a value's text becomes at its end tag, besides a string.
enum class Number { kNone, kId, kAmount, kTotal };

struct StringField {
  const char* name;
  std::string records::Record::*member;
};

constexpr StringField kRecordStrings[] = {
    {"name", &records::Record::name},       {"email", &records::Record::email},
    {"address", &records::Record::address}, {"created", &records::Record::created},
    {"status", &records::Record::status},   {"note", &records::Record::note},
};

struct State {
  records::Export document;
  Place place = Place::kDocument;
  Place valueParent = Place::kDocument;  // where a value's end tag goes back to
  std::string* text = nullptr;           // where the characters of a value go
  Number number = Number::kNone;
  std::string digits;  // a number's text, parsed at its end tag
  int skipped = 0;     // depth inside elements that the structs have no place for
  std::string error;
};

bool Is(const xmlChar* name, const char* wanted) {
  return std::strcmp(reinterpret_cast<const char*>(name), wanted) == 0;
}

State& StateOf(void* context) {
  return *static_cast<State*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

void StartValue(State& state, std::string* text, Number number = Number::kNone) {
  state.valueParent = state.place;
  state.place = Place::kValue;
  state.number = number;
  state.digits.clear();
  state.text = number == Number::kNone ? text : &state.digits;
}

void StartRecordField(State& state, const xmlChar* name) {
  records::Record& record = state.document.records->record.back();
  if (Is(name, "id")) return StartValue(state, nullptr, Number::kId);
  if (Is(name, "amount")) return StartValue(state, nullptr, Number::kAmount);
  for (const StringField& field : kRecordStrings)
    if (Is(name, field.name)) return StartValue(state, &(record.*field.member));
  state.skipped = 1;
}

// The child of the document element that `name` opens.
void StartExportChild(State& state, const xmlChar* name) {
  if (Is(name, "meta")) {
    state.document.meta.emplace();
    state.place = Place::kMeta;
  } else if (Is(name, "records")) {
    if (!state.document.records) state.document.records.emplace();
    state.place = Place::kRecords;
  } else if (Is(name, "total")) {
    StartValue(state, nullptr, Number::kTotal);
  } else {
    state.skipped = 1;
  }
}

void StartMetaField(State& state, const xmlChar* name) {
  records::Meta& meta = *state.document.meta;
  if (Is(name, "name")) return StartValue(state, &meta.name.emplace());
  if (Is(name, "created")) return StartValue(state, &meta.created.emplace());
  if (Is(name, "source")) return StartValue(state, &meta.source.emplace());
  state.skipped = 1;
}

void OnStart(void* context, const xmlChar* name, const xmlChar*, const xmlChar*, int,
             const xmlChar**, int, int, const xmlChar**) {
  State& state = StateOf(context);
  if (state.skipped > 0) {
    ++state.skipped;
    return;
  }
  switch (state.place) {
    case Place::kDocument:
      if (Is(name, "export"))
        state.place = Place::kExport;
      else
        state.skipped = 1;
      return;
    case Place::kExport:
      return StartExportChild(state, name);
    case Place::kMeta:
      return StartMetaField(state, name);
    case Place::kRecords:
      if (!Is(name, "record")) {
        state.skipped = 1;
        return;
      }
      state.document.records->record.emplace_back();
      state.place = Place::kRecord;
      return;
    case Place::kRecord:
      return StartRecordField(state, name);
    case Place::kValue:
      state.skipped = 1;  // markup inside a value: its text is no part of it
      return;
  }
}

// The whole text or an error, as a careful user takes a number.
template <class Value>
bool ParseNumber(const std::string& text, Value& value) {
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  return error == std::errc() && stop == end;
}

bool FinishNumber(State& state) {
  switch (state.number) {
    case Number::kNone:
      return true;
    case Number::kId:
      return ParseNumber(state.digits, state.document.records->record.back().id);
    case Number::kAmount: {
      double amount = 0;
      if (!ParseNumber(state.digits, amount)) return false;
      state.document.records->record.back().amount = amount;
      return true;
    }
    case Number::kTotal:
      return ParseNumber(state.digits, state.document.total.emplace());
  }
  return false;
}

void OnEnd(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  State& state = StateOf(context);
  if (state.skipped > 0) {
    --state.skipped;
    return;
  }
  switch (state.place) {
    case Place::kValue:
      if (!FinishNumber(state)) {
        state.error = "no number: \"" + state.digits + "\"";
        xmlStopParser(static_cast<xmlParserCtxtPtr>(context));
      }
      state.text = nullptr;
      state.place = state.valueParent;
      return;
    case Place::kRecord:
      state.place = Place::kRecords;
      return;
    case Place::kMeta:
    case Place::kRecords:
      state.place = Place::kExport;
      return;
    case Place::kExport:
    case Place::kDocument:
      state.place = Place::kDocument;
      return;
  }
}

void OnText(void* context, const xmlChar* text, int length) {
  State& state = StateOf(context);
  if (state.text && state.skipped == 0)
    state.text->append(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length));
}

void OnNothing(void*, const xmlChar*, int) {}
void OnNoStart(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
               const xmlChar**) {}
void OnNoEnd(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}

// Parses the file with the callbacks of the reader, or with callbacks that
// do nothing: libxml2 alone, the floor under any reader of its events.
records::Export Parse(const std::string& path, bool fill) {
  xmlParserCtxtPtr parser = xmlNewParserCtxt();
  if (!parser) throw std::bad_alloc();
  // The rest of libxml2's own SAX2 handler stays: it builds no tree without
  // these, only the empty document that the parse returns.
  parser->sax->startElementNs = fill ? OnStart : OnNoStart;
  parser->sax->endElementNs = fill ? OnEnd : OnNoEnd;
  parser->sax->characters = fill ? OnText : OnNothing;
  parser->sax->ignorableWhitespace = parser->sax->characters;
  parser->sax->cdataBlock = parser->sax->characters;  // a CDATA section is text too
  State state;
  parser->_private = &state;
  const xmlDocPtr rest =
      xmlCtxtReadFile(parser, path.c_str(), nullptr, XML_PARSE_NOENT | XML_PARSE_NONET);
  const bool read = rest != nullptr;  // none also when the file did not open
  xmlFreeDoc(rest);
  const xmlError* last = xmlCtxtGetLastError(parser);
  const std::string message = last && last->message ? last->message : "not well-formed";
  xmlFreeParserCtxt(parser);
  if (!state.error.empty()) throw std::runtime_error(path + ": " + state.error);
  if (!read) throw std::runtime_error(path + ": " + message);
  return std::move(state.document);
}

records::Export Read(const std::string& path) { return Parse(path, true); }
records::Export ReadNothing(const std::string& path) { return Parse(path, false); }

}  // namespace

// `sax2-reader floor read FILE` and `floor many LIST` parse with the empty callbacks.
int main(int argc, char* argv[]) {
  if (argc == 4 && std::string(argv[1]) == "floor")
    return RunReader("sax2-reader floor", argc - 1, argv + 1, ReadNothing);
  return RunReader("sax2-reader", argc, argv, Read);
}
