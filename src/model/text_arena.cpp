/*
 * Packs joined texts end to end into heap blocks that are never resized, so earlier views stay
 * valid.
 */
#include "model/text_arena.h"

#include <algorithm>

std::string_view TextArena::Keep(std::initializer_list<std::string_view> parts) {
  std::size_t size = 0;
  for (std::string_view part : parts) size += part.size();
  if (size > room_) {
    // Oversized texts get a block of exactly their size.
    room_ = std::max(size, kBlockSize);
    blocks_.push_back(std::make_unique<char[]>(room_));
    free_ = blocks_.back().get();
  }
  char* const start = free_;
  for (std::string_view part : parts) free_ = std::copy(part.begin(), part.end(), free_);
  room_ -= size;
  return {start, size};
}
