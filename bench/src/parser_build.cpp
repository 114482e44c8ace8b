/*
 * Turns a sample into a runnable parser benchmark. BuildParser has tessaform generate the code,
 * scans the generated header line by line into a ParserShape, has DriverSource write a main() from
 * that shape, and hands the result to CMake through ProgramBuild. The scan is a small state
 * machine over line patterns, not a C++ parser, so it finds only declarations laid out as the
 * patterns expect. Each step needs what the one before it left behind, so their order is fixed.
 */
#include "parser_build.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "program_build.h"

namespace fs = std::filesystem;

namespace {

// The lines of a generated header that the driver needs, CR LF or not.
// Names may hold bytes beyond ASCII, hence \S rather than \w.
const std::regex kClass(R"(^class (\S+)\s*$)");
// The name here is not captured: the one on the closing line is used as the record type.
const std::regex kStructOpen(R"(^typedef struct \S+\s*$)");
const std::regex kField(R"(^\s*string (\S+);\s*$)");
const std::regex kStructClose(R"(^\}(\S+);\s*$)");
const std::regex kEnumOpen(R"(^\s*enum (\S+)\s*$)");
const std::regex kEntry(R"(^\s*([^\s{},]+),\s*$)");
const std::regex kEnumClose(R"(^\s*\};\s*$)");
const std::regex kAccessor(R"(^\s*vector<(\S+)>& (\S+)\(\);\s*$)");

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary);
  out << text;
  // Flushing here brings out a failed write, such as on a full disk, while it can still be thrown;
  // the destructor would drop it.
  if (!out.flush()) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

ParserShape ReadParserShape(const std::string& header) {
  ParserShape shape;
  std::vector<std::pair<std::string, std::vector<std::string>>> structs;
  std::vector<std::string> fields;
  // Decides which patterns are tried: a field counts only inside a struct and an entry only inside
  // an enum.
  enum { kOutside, kInStruct, kInEnum } place = kOutside;
  std::istringstream lines(header);
  std::string line;
  std::smatch match;
  while (std::getline(lines, line)) {
    if (place == kInStruct) {
      if (std::regex_match(line, match, kField)) {
        fields.push_back(match[1]);
      } else if (std::regex_match(line, match, kStructClose)) {
        // The type name comes only with the closing line, so the fields gathered until then are
        // filed under it now.
        structs.emplace_back(match[1], fields);
        place = kOutside;
      }
    } else if (place == kInEnum) {
      if (std::regex_match(line, match, kEntry))
        shape.entries.push_back(match[1]);
      else if (std::regex_match(line, kEnumClose))
        place = kOutside;
    } else if (std::regex_match(line, kStructOpen)) {
      // Without this, a struct would also get the fields of the one before it.
      fields.clear();
      place = kInStruct;
    } else if (std::regex_match(line, kEnumOpen)) {
      place = kInEnum;
    } else if (std::regex_match(line, match, kClass)) {
      shape.className = match[1];
    } else if (std::regex_match(line, match, kAccessor)) {
      // Group 2 is the accessor and group 1 the record type; the fields stay empty until the whole
      // header has been read.
      shape.lists.push_back({match[2], match[1], {}});
    }
  }
  if (shape.className.empty()) throw std::runtime_error("the generated header holds no class");
  // Lists are matched to structs only now, so a header may declare an accessor before or after its
  // record type.
  for (ParserShape::List& list : shape.lists) {
    bool defined = false;
    for (const auto& [type, typeFields] : structs)
      if (type == list.type) {
        list.fields = typeFields;
        defined = true;
      }
    if (!defined)
      throw std::runtime_error("the generated header does not define " + list.type + ", which " +
                               list.accessor + "() returns");
  }
  return shape;
}

std::string DriverSource(const ParserShape& shape, const std::string& headerName) {
  const std::string& parser = shape.className;
  std::ostringstream out;
  out << "// Written by the benchmark from " << headerName
      << ": Parse(), then every value read.\n"
         "// The lengths are summed so that no read can be left out.\n"
         "#include <cstdio>\n\n"
         "#include \""
      << headerName
      << "\"\n\n"
         "int main(int argc, char* argv[]) {\n"
         "  if (argc != 2) {\n"
         "    std::fprintf(stderr, \"usage: parser FILE.xml\\n\");\n"
         "    return 2;\n"
         "  }\n  "
      << parser
      << " benchParser(argv[1]);\n"
         "  if (!benchParser.Parse()) {\n"
         "    std::fprintf(stderr, \"Parse() failed on %s\\n\", argv[1]);\n"
         "    return 1;\n"
         "  }\n"
         "  unsigned long long records = 0, values = 0, bytes = 0;\n";
  // Each list becomes one loop. With 3 fields in its type, 100 records add 100 to records and 300
  // to values.
  for (const ParserShape::List& list : shape.lists) {
    out << "  for (const " << list.type << "& benchRecord : benchParser." << list.accessor
        << "()) {\n    ++records;\n    values += " << list.fields.size() << ";\n";
    for (const std::string& field : list.fields)
      out << "    bytes += benchRecord." << field << ".size();\n";
    out << "  }\n";
  }
  for (const std::string& entry : shape.entries)
    out << "  bytes += benchParser.GetXMLValueByType(" << parser << "::" << entry << ").size();\n";
  // The numbers of lists and entries are known now and go in as literals; records and bytes are
  // counted when the driver runs.
  out << "  values += " << shape.entries.size() << ";\n"
      << "  std::printf(\"lists " << shape.lists.size() << ", records %llu, entries "
      << shape.entries.size()
      << ", values %llu, bytes %llu\\n\", records, values, bytes);\n"
         "  return 0;\n"
         "}\n";
  return out.str();
}

fs::path BuildParser(const fs::path& sample, const fs::path& tessaform, const fs::path& dir) {
  const ProgramBuild build{"the parser", dir};
  std::cerr << "== building the parser of " << sample.filename().string() << " in " << dir.string()
            << "\n";
  // Must come first: it creates the directories that tessaform runs in and logs to.
  build.Prepare();
  build.Run("tessaform", {tessaform.string(), sample.string()}, build.Generated());
  fs::remove(build.Logs() / "tessaform.out");  // the leaf dump, as big as the sample
  const fs::path header = OnlyFileWithExtension(build.Generated(), ".h");
  const ParserShape shape = ReadParserShape(ReadFile(header));
  WriteFile(build.Generated() / "driver.cpp", DriverSource(shape, header.filename().string()));
  return build.Compile("parser", tessaform);
}
