/*
 * Derives the generated names in a chain: the path gives the stem, the stem the parser name, and
 * the parser name the class name.
 */
#include "model/parser_name.h"

#include <algorithm>

#include "model/identifiers.h"
#include "model/name_forms.h"
#include "platform/utf8_text.h"

namespace {

std::string_view FileName(std::string_view path) {
  const std::size_t backslash = FindLastChar(path, '\\');
  const std::size_t slash = FindLastChar(path, '/');
  if (backslash == std::string_view::npos && slash == std::string_view::npos) return path;
  // npos is the largest size_t, so std::max may only run once both separators are found.
  const std::size_t last = backslash == std::string_view::npos ? slash
                           : slash == std::string_view::npos   ? backslash
                                                               : std::max(backslash, slash);
  return path.substr(last + 1);
}

}  // namespace

// For "a/b.c.xml" the stem is "b"; for ".xml" it is empty, leaving ParserName just "Parser".
std::string SampleStem(const std::string& path) {
  const std::string_view fileName = FileName(path);
  return std::string(fileName.substr(0, FindFirstChar(fileName, '.')));
}

std::string ParserName(const std::string& path) {
  return CapitalisedForm(SampleStem(path)) + "Parser";
}

std::string ClassName(const std::string& parserName) { return "C" + SafeIdentifier(parserName); }
