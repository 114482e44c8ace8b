#include "platform/compact_tree.h"

#include <cstring>
#include <new>

void* CompactArena::Allocate(std::size_t size, std::size_t alignment) {
  const std::size_t padding = reinterpret_cast<std::uintptr_t>(next_) % alignment
                                  ? alignment - reinterpret_cast<std::uintptr_t>(next_) % alignment
                                  : 0;
  if (padding + size > left_) {
    // A large text gets a block of its own, so that the open block's rest is
    // not lost to it.
    const std::size_t blockSize = size > kBlockSize / 4 ? size + alignment : kBlockSize;
    blocks_.emplace_back(new char[blockSize]);
    char* block = blocks_.back().get();
    if (blockSize != kBlockSize) return block;  // new[] aligns for any type
    next_ = block;
    left_ = blockSize;
    return Allocate(size, alignment);
  }
  char* at = next_ + padding;
  next_ = at + size;
  left_ -= padding + size;
  return at;
}

const char* CompactArena::Copy(std::string_view text) {
  char* copy = static_cast<char*>(Allocate(text.size() + 1, 1));
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

CompactDocument::CompactDocument() {
  root_.kind = CompactKind::kDocument;
}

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
