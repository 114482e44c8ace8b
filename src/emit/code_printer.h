#pragma once

// Collects generated text from templates. A template is written as the code
// it produces, with holes such as $T$ filled verbatim from the model; each
// line feed of a template becomes CR LF, whatever the platform.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

class CodePrinter {
 public:
  using Vars = std::initializer_list<std::pair<std::string_view, std::string_view>>;

  void Emit(std::string_view text, Vars vars = {});
  const std::string& Text() const { return text_; }

 private:
  std::string text_;
};
