#include "platform/compact_tree.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

void* CompactArena::Allocate(std::size_t size, std::size_t alignment) {
  assert(openLength_ == 0 && "an open text is where this would go");
  const std::size_t padding = (0 - reinterpret_cast<std::uintptr_t>(next_)) & (alignment - 1);
  if (padding + size <= left_) {
    char* at = next_ + padding;
    next_ = at + size;
    left_ -= padding + size;
    return at;
  }
  // A large text gets a block of its own, so that the open block's rest is
  // not lost to it; new[] aligns for any type.
  if (size > kBlockSize / 4) {
    blocks_.emplace_back(new char[size]);
    return blocks_.back().get();
  }
  blocks_.emplace_back(new char[kBlockSize]);
  next_ = blocks_.back().get();
  left_ = kBlockSize;
  return Allocate(size, alignment);
}

const char* CompactArena::Copy(std::string_view text) {
  char* copy = static_cast<char*>(Allocate(text.size() + 1, 1));
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

void CompactArena::AppendToOpenText(std::string_view piece) {
  const std::size_t needed = openLength_ + piece.size() + 1;  // with the NUL
  if (needed > (ownBlock_ ? ownCapacity_ : left_)) MoveOpenText(needed);
  std::memcpy(OpenTextStart() + openLength_, piece.data(), piece.size());
  openLength_ += piece.size();
}

// Into a new block, with room to grow: a whole one for a text that fits a
// quarter of one, else one of its own, twice the size needed.
void CompactArena::MoveOpenText(std::size_t needed) {
  if (!ownBlock_ && needed <= kBlockSize / 4) {
    std::unique_ptr<char[]> block(new char[kBlockSize]);
    if (openLength_) std::memcpy(block.get(), next_, openLength_);
    blocks_.push_back(std::move(block));
    next_ = blocks_.back().get();
    left_ = kBlockSize;
    return;
  }
  const std::size_t capacity = std::max(2 * needed, kBlockSize);
  std::unique_ptr<char[]> block(new char[capacity]);
  if (openLength_) std::memcpy(block.get(), OpenTextStart(), openLength_);
  ownBlock_ = std::move(block);
  ownCapacity_ = capacity;
}

const char* CompactArena::KeepOpenText() {
  char* text = OpenTextStart();
  if (openLength_ + 1 > (ownBlock_ ? ownCapacity_ : left_)) {
    MoveOpenText(openLength_ + 1);
    text = OpenTextStart();
  }
  text[openLength_] = '\0';
  if (ownBlock_) {
    blocks_.push_back(std::move(ownBlock_));
  } else {
    next_ += openLength_ + 1;
    left_ -= openLength_ + 1;
  }
  openLength_ = 0;
  return text;
}

void CompactArena::DropOpenText() {
  ownBlock_.reset();
  openLength_ = 0;
}

CompactDocument::CompactDocument() { root_.kind = CompactKind::kDocument; }

// XPath may select the document itself, which is read as the compact root.
void CompactDocument::AdoptLibxml(std::shared_ptr<xmlDoc> libxml) {
  libxml_ = std::move(libxml);
  libxml_->_private = &root_;
}

const CompactNode* CompactDocument::DocumentElement() const {
  for (const CompactNode* child = root_.firstChild; child; child = child->nextSibling) {
    if (child->kind == CompactKind::kElement) return child;
  }
  return nullptr;
}

CompactNode* CompactDocument::NewNode(CompactKind kind) {
  auto* node = new (arena_.Allocate(sizeof(CompactNode), alignof(CompactNode))) CompactNode{};
  node->kind = kind;
  return node;
}

const CompactName* CompactDocument::Intern(std::string_view local, const char* prefix,
                                           const char* uri) {
  // The key tells a missing URI from an empty one, which XML forbids anyway.
  std::string key(prefix ? prefix : "");
  key += prefix ? ':' : '\0';
  key += local;
  key += uri ? '\1' : '\0';
  if (uri) key += uri;
  const CompactName*& name = names_[key];
  if (name) return name;
  const std::string written = prefix ? std::string(prefix) + ':' + std::string(local)
                                     : std::string(local);
  auto* made = arena_.NewArray<CompactName>(1);
  made->written = arena_.Copy(written);
  made->writtenLength = static_cast<std::uint32_t>(written.size());
  made->prefix = prefix ? arena_.Copy(prefix) : nullptr;
  made->local = made->written + (prefix ? std::strlen(prefix) + 1 : 0);
  made->uri = uri ? arena_.Copy(uri) : nullptr;
  name = made;
  return name;
}

xmlDocPtr CompactDocument::Mirror() const {
  std::call_once(mirrored_, [this] { BuildMirror(root_, libxml_.get(), mirrorOf_); });
  return libxml_.get();
}

xmlNodePtr CompactDocument::MirrorOf(const CompactNode* node) const {
  Mirror();
  const auto found = mirrorOf_.find(node);
  return found == mirrorOf_.end() ? nullptr : found->second;
}
