#include "emit/code_printer.h"

#include <stdexcept>

namespace {

std::string_view ValueOf(std::string_view name, CodePrinter::Vars vars) {
  for (const auto& [hole, value] : vars) {
    if (hole == name) return value;
  }
  throw std::logic_error("template hole without a value: " + std::string(name));
}

}  // namespace

void CodePrinter::Emit(std::string_view text, Vars vars) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '\n') {
      text_ += "\r\n";
    } else if (c == '$') {
      const std::size_t end = text.find('$', at + 1);
      if (end == std::string_view::npos) throw std::logic_error("unclosed template hole");
      text_ += ValueOf(text.substr(at + 1, end - at - 1), vars);
      at = end;
    } else {
      text_ += c;
    }
  }
}
