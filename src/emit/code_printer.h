#pragma once

// Collects generated text from templates, in the manner of protobuf's
// io/printer. A template is written as the code it produces, with named
// holes such as $T$; each line feed becomes CR LF, whatever the platform.
//
// A hole takes a text, put in as it is, or a callback that emits in its
// place. A hole alone on its line is a block: what it puts in starts each
// of its lines with the line's indentation. A callback's block replaces the
// whole line, line feed included, since it emits whole lines; an empty text
// removes the line.
//
// A hole is looked up in the running Emit calls, innermost first, then in
// the variables that the printer was made with, which hold for the file.
//
// The variables of an Emit call refer to the caller's texts and callables
// instead of copying them: what they name must outlive the call, as
// temporaries written in the call's braces do.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

class CodePrinter {
 public:
  class Value {
   public:
    Value(std::string_view text) : text_(text) {}
    Value(const std::string& text) : text_(text) {}
    Value(const char* text) : text_(text) {}
    template <typename Callback,
              typename = std::enable_if_t<std::is_invocable_r_v<void, Callback&>>>
    Value(Callback&& emit)
        : callback_(const_cast<void*>(static_cast<const void*>(std::addressof(emit)))),
          run_(&Invoke<std::remove_reference_t<Callback>>) {}

    bool IsCallback() const { return run_ != nullptr; }
    std::string_view Text() const { return text_; }
    void Run() const { run_(callback_); }

   private:
    template <typename Callback>
    static void Invoke(void* callback) {
      (*static_cast<Callback*>(callback))();
    }

    std::string_view text_;
    void* callback_ = nullptr;  // the caller's callable, not a copy
    void (*run_)(void*) = nullptr;
  };

  struct Var {
    std::string_view name;
    Value value;
  };
  using Vars = std::initializer_list<Var>;
  using FileVars = std::vector<std::pair<std::string, std::string>>;

  // Room for `expectedSize` bytes is made at once, so that the text need not
  // move as it grows.
  explicit CodePrinter(FileVars fileVars = {}, std::size_t expectedSize = 0);

  void Emit(Vars vars, std::string_view text);
  void Emit(std::string_view text) { Emit({}, text); }
  const std::string& Text() const { return text_; }
  // Hands the text over without a copy; the printer is done then.
  std::string TakeText() { return std::move(text_); }

 private:
  Value Lookup(std::string_view name) const;
  void EmitLine(std::string_view line);
  void EmitBlock(std::string_view indent, const Value& value, bool lineFeed);
  void Put(std::string_view text);
  void PutPart(std::string_view part);
  void EndLine();

  FileVars fileVars_;
  std::vector<const Vars*> frames_;  // of the running Emit calls, outermost first
  std::string indent_;               // of the running blocks
  bool atLineStart_ = true;
  std::string text_;
};
