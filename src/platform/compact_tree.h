#pragma once

// A loaded document as the DOM reads it: a read-only tree whose nodes live in
// large blocks, each name once, texts side by side in shared buffers. A large
// document then costs little more than its text, where libxml2's own tree
// costs a block or more per node. Filled from libxml2's SAX2 events
// (compact_build.cpp). XPath and validation need libxml2's tree: that is
// made of this one on first need (compact_mirror.cpp), and its nodes point
// back at these through their _private.

#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

enum class CompactKind : std::uint8_t {
  kDocument,
  kDocumentType,
  kElement,
  kText,
  kCdata,
  kComment,
  kInstruction,
};

// A name as written, with its parts: "prefix:local" or "local". Strings are
// NUL-terminated, since libxml2 takes them so.
struct CompactName {
  const char* written;
  std::uint32_t writtenLength;
  const char* prefix;  // null without one
  const char* local;
  const char* uri;  // null outside every namespace
};

struct CompactAttribute {
  const CompactName* name;
  const char* value;
};

struct CompactNamespace {
  const char* prefix;  // null for the default namespace
  const char* uri;
};

// What an element holds besides its children, when it holds any: XPath and
// validation read it, the DOM's own interfaces do not.
struct CompactMarkup {
  const CompactAttribute* attributes;
  const CompactNamespace* namespaces;
  std::uint32_t attributeCount;
  std::uint32_t namespaceCount;
};

struct CompactNode {
  CompactKind kind;
  std::uint32_t textLength;
  const CompactName* name;  // an element's, a processing instruction's target, the DTD's
  union {
    const char* text;             // text, CDATA, comment, instruction data; NUL-terminated
    const CompactMarkup* markup;  // an element's, or null
    const xmlNode* dtd;           // libxml2's, for a document type
  };
  CompactNode* firstChild;
  CompactNode* nextSibling;

  bool HoldsOwnText() const {
    return kind == CompactKind::kText || kind == CompactKind::kCdata ||
           kind == CompactKind::kComment || kind == CompactKind::kInstruction;
  }
  bool IsText() const { return kind == CompactKind::kText || kind == CompactKind::kCdata; }
};

// Blocks that nodes and texts are cut from, freed all at once.
class CompactArena {
 public:
  CompactArena() = default;
  CompactArena(const CompactArena&) = delete;
  CompactArena& operator=(const CompactArena&) = delete;

  // `alignment` is a power of two. Not while a text is open.
  void* Allocate(std::size_t size, std::size_t alignment);
  // A NUL-terminated copy of `text`.
  const char* Copy(std::string_view text);
  template <class T>
  T* NewArray(std::size_t count) {
    return static_cast<T*>(Allocate(sizeof(T) * count, alignof(T)));
  }

  // A text that arrives in pieces is written where it will stay, at the end
  // of the open block, and then kept (NUL-terminated) or dropped: neither
  // costs a copy.
  void AppendToOpenText(std::string_view piece);
  std::size_t OpenTextLength() const { return openLength_; }
  const char* KeepOpenText();
  void DropOpenText();

 private:
  static constexpr std::size_t kBlockSize = 256 * 1024;
  char* OpenTextStart() const { return ownBlock_ ? ownBlock_.get() : next_; }
  void MoveOpenText(std::size_t needed);

  std::vector<std::unique_ptr<char[]>> blocks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
  // An open text too large for a block has one of its own until it is kept.
  std::unique_ptr<char[]> ownBlock_;
  std::size_t ownCapacity_ = 0;
  std::size_t openLength_ = 0;
};

class CompactDocument {
 public:
  CompactDocument();
  CompactDocument(const CompactDocument&) = delete;
  CompactDocument& operator=(const CompactDocument&) = delete;

  const CompactNode& Root() const { return root_; }
  CompactNode& Root() { return root_; }
  const CompactNode* DocumentElement() const;
  // The document that libxml2 made while it parsed: it holds the DTD alone,
  // until the mirror is added to it.
  void AdoptLibxml(std::shared_ptr<xmlDoc> libxml);
  bool HasDtd() const { return libxml_ && libxml_->intSubset; }

  CompactNode* NewNode(CompactKind kind);
  CompactArena& Arena() { return arena_; }
  // The one record of the name with these parts; `prefix` and `uri` may be
  // null.
  const CompactName* Intern(std::string_view local, const char* prefix, const char* uri);

  // libxml2's tree of this document, made on first call on any thread, and
  // the node of it that mirrors `node`. Raises std::bad_alloc.
  xmlDocPtr Mirror() const;
  xmlNodePtr MirrorOf(const CompactNode* node) const;

 private:
  CompactArena arena_;
  CompactNode root_{};
  std::unordered_map<std::string, const CompactName*> names_;
  std::shared_ptr<xmlDoc> libxml_;
  mutable std::once_flag mirrored_;
  mutable std::unordered_map<const CompactNode*, xmlNodePtr> mirrorOf_;
};

using CompactTree = std::shared_ptr<const CompactDocument>;

// Loads the file or the text into a compact tree, under the DOM's load rules
// (xml_stream.h), dropping every text of white space only unless
// `keepBlankText`. Null when it cannot be read or is not well-formed; raises
// std::bad_alloc when memory runs out.
CompactTree LoadCompactFile(const std::string& path, bool keepBlankText);
CompactTree LoadCompactText(std::string_view xml, bool keepBlankText);

// Fills `libxml` with nodes that mirror `document`'s and records each in
// `mirrorOf`. Raises std::bad_alloc, leaving `libxml` as it was.
void BuildMirror(const CompactNode& document, xmlDocPtr libxml,
                 std::unordered_map<const CompactNode*, xmlNodePtr>& mirrorOf);
