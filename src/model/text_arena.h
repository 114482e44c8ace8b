#pragma once

// Copies of texts that stay where they are for the arena's life: the names
// and paths of the generated code, a hundred thousand of them on samples of
// many groups, without a heap block and a free for each.

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <string_view>
#include <vector>

class TextArena {
 public:
  // The parts joined, in the arena. Moving the arena keeps what it holds in place.
  std::string_view Keep(std::initializer_list<std::string_view> parts);

 private:
  static constexpr std::size_t kBlockSize = 64 * 1024;

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;
  std::size_t room_ = 0;  // after free_, in the last block
};
