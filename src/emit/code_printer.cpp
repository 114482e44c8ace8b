#include "emit/code_printer.h"

#include <stdexcept>

namespace {

std::size_t FindSpecial(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\n' || text[at] == '$') return at;
  }
  return std::string_view::npos;
}

std::string_view ValueOf(std::string_view name, CodePrinter::Vars vars) {
  for (const auto& [hole, value] : vars) {
    if (hole == name) return value;
  }
  throw std::logic_error("template hole without a value: " + std::string(name));
}

}  // namespace

void CodePrinter::Emit(std::string_view text, Vars vars) {
  while (!text.empty()) {
    const std::size_t special = FindSpecial(text);
    text_.append(text.substr(0, special));
    if (special == std::string_view::npos) return;
    if (text[special] == '\n') {
      text_ += "\r\n";
      text.remove_prefix(special + 1);
      continue;
    }
    const std::size_t end = text.find('$', special + 1);
    if (end == std::string_view::npos) throw std::logic_error("unclosed template hole");
    text_.append(ValueOf(text.substr(special + 1, end - special - 1), vars));
    text.remove_prefix(end + 1);
  }
}
