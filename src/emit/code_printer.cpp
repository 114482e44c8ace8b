/*
 * Expands templates line by line into text_. Emit puts its variables on frames_ and runs the
 * callbacks it meets in holes; these may call Emit again, so an inner template sees the outer
 * variables and appends to the same text. Blocks add to indent_ as they nest, and PutPart writes
 * that indentation only when the first text of a line arrives.
 */
#include "emit/code_printer.h"

#include <stdexcept>

namespace {

// The hole's name when `line` holds only indentation and one hole.
bool IsBlockHole(std::string_view line, std::string_view& indent, std::string_view& name) {
  std::size_t start = 0;  // find_first_not_of would call memchr for each character
  while (start < line.size() && (line[start] == ' ' || line[start] == '\t')) ++start;
  // The length test comes first and keeps line[start] in range on a blank line. "\t$fields$" gives
  // a tab as indent and "fields" as name. "$T$ a$T$" also begins and ends with '$', but the '$'
  // inside the name sent back below rules it out.
  if (line.size() < start + 3 || line[start] != '$' || line.back() != '$') return false;
  name = line.substr(start + 1, line.size() - start - 2);
  indent = line.substr(0, start);
  return name.find('$') == std::string_view::npos;
}

// Keeps the variables of an Emit call visible while it runs.
class FramePush {
 public:
  FramePush(std::vector<const CodePrinter::Vars*>& frames, const CodePrinter::Vars& vars)
      : frames_(frames) {
    frames_.push_back(&vars);
  }
  // Runs on an exception as well, so frames_ never keeps a pointer to the variables of a call that
  // has ended.
  ~FramePush() { frames_.pop_back(); }
  FramePush(const FramePush&) = delete;
  FramePush& operator=(const FramePush&) = delete;

 private:
  std::vector<const CodePrinter::Vars*>& frames_;
};

}  // namespace

CodePrinter::CodePrinter(FileVars fileVars, std::size_t expectedSize)
    : fileVars_(std::move(fileVars)) {
  text_.reserve(expectedSize);
}

void CodePrinter::Emit(Vars vars, std::string_view text) {
  const FramePush frame(frames_, vars);
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const bool lineFeed = end != std::string_view::npos;
    const std::string_view line = text.substr(0, end);
    std::string_view indent;
    std::string_view name;
    if (IsBlockHole(line, indent, name)) {
      EmitBlock(indent, Lookup(name), lineFeed);
    } else {
      EmitLine(line);
      if (lineFeed) EndLine();
    }
    // A last piece without a line feed leaves its line open, and the next text continues it.
    text.remove_prefix(lineFeed ? end + 1 : text.size());
  }
}

CodePrinter::Value CodePrinter::Lookup(std::string_view name) const {
  for (auto frame = frames_.rbegin(); frame != frames_.rend(); ++frame) {
    for (const Var& var : **frame) {
      if (var.name == name) return var.value;
    }
  }
  for (const auto& [fileName, text] : fileVars_) {
    if (fileName == name) return Value(text);
  }
  // Reached when neither a running Emit call nor the file variables know the name. An empty value
  // is found and does not end here.
  throw std::logic_error("template hole without a value: " + std::string(name));
}

void CodePrinter::EmitLine(std::string_view line) {
  for (std::size_t hole = line.find('$'); hole != std::string_view::npos; hole = line.find('$')) {
    const std::size_t end = line.find('$', hole + 1);
    if (end == std::string_view::npos) throw std::logic_error("unclosed template hole");
    PutPart(line.substr(0, hole));
    const Value value = Lookup(line.substr(hole + 1, end - hole - 1));
    if (value.IsCallback()) {
      value.Run();
    } else {
      Put(value.Text());
    }
    line.remove_prefix(end + 1);
  }
  PutPart(line);
}

void CodePrinter::EmitBlock(std::string_view indent, const Value& value, bool lineFeed) {
  // Only an empty text is dropped unseen; a callback has to run before it is known whether it
  // emits anything.
  if (!value.IsCallback() && value.Text().empty()) return;
  const std::size_t outer = indent_.size();
  indent_.append(indent);
  if (value.IsCallback()) {
    value.Run();
  } else {
    Put(value.Text());
    if (lineFeed) EndLine();
  }
  // Cuts off just this block's share, so the rest of an enclosing block keeps its own indentation.
  indent_.resize(outer);
}

// A value may hold line feeds; a template line holds none.
void CodePrinter::Put(std::string_view text) {
  // "a\nb" puts a, ends the line and leaves b open. A text block that ends in a line feed gets a
  // second one from EmitBlock, which makes an empty line.
  for (std::size_t end = text.find('\n'); end != std::string_view::npos; end = text.find('\n')) {
    PutPart(text.substr(0, end));
    EndLine();
    text.remove_prefix(end + 1);
  }
  PutPart(text);
}

// Indents each line that holds text; empty lines stay empty.
void CodePrinter::PutPart(std::string_view part) {
  if (part.empty()) return;
  if (atLineStart_) text_ += indent_;
  text_ += part;
  atLineStart_ = false;
}

void CodePrinter::EndLine() {
  text_ += "\r\n";
  atLineStart_ = true;
}
