#pragma once

// The chains of element names below the document element that a walk meets,
// with what the filing of leaves keeps for each.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// A chain's number by the chain it extends and the name id that extends it,
// in one open-addressing table: on a sample of many groups nearly every
// element starts a chain, and a hash node per link would cost a heap block.
class ChainLinks {
 public:
  // The chain that `link` leads to, or -1.
  std::int32_t Find(std::uint64_t link) const { return slots_[SlotOf(link)].chain; }

  // The chain that `link` leads to; `chain` when the link is new.
  std::int32_t FindOrAdd(std::uint64_t link, std::int32_t chain) {
    Slot& slot = slots_[SlotOf(link)];
    if (slot.chain >= 0) return slot.chain;
    slot = {link, chain};
    if (2 * ++used_ > slots_.size()) Grow();
    return chain;
  }

 private:
  struct Slot {
    std::uint64_t link;
    std::int32_t chain;  // -1 where the slot is free
  };

  // The slot that holds `link`, or the free one where it goes.
  std::size_t SlotOf(std::uint64_t link) const {
    const std::size_t mask = slots_.size() - 1;
    const std::uint64_t mixed = link * 0x9E3779B97F4A7C15u;
    for (auto slot = static_cast<std::size_t>(mixed ^ (mixed >> 32)) & mask;;
         slot = (slot + 1) & mask) {
      if (slots_[slot].chain < 0 || slots_[slot].link == link) return slot;
    }
  }

  void Grow() {
    std::vector<Slot> old(2 * slots_.size(), Slot{0, -1});
    old.swap(slots_);
    for (const Slot& slot : old) {
      if (slot.chain >= 0) slots_[SlotOf(slot.link)] = slot;
    }
  }

  std::vector<Slot> slots_ = std::vector<Slot>(64, Slot{0, -1});  // a power of two
  std::size_t used_ = 0;
};

// Chains are numbered as they are first met, one name at a time: the number
// of a chain and a name is looked up from the chain's number, at any depth;
// 0 stands for the document element alone. A chain of one entry or more has at most one group, so
// the group found through its number is the one a scan of the table from its start finds.
class ChainTable {
 public:
  // Records repeat their children in the same order, so the chain that
  // followed the last child of `chain` last time is tried before the maps.
  std::int32_t Extend(std::int32_t chain, const std::string& name) {
    const std::int32_t lastChild = lastChild_[static_cast<std::size_t>(chain)];
    const std::int32_t guess = lastChild >= 0 ? next_[static_cast<std::size_t>(lastChild)] : -1;
    const bool guessed = guess >= 0 && *name_[static_cast<std::size_t>(guess)] == name;
    const std::int32_t extended = guessed ? guess : Look(chain, name);  // Look may grow the tables
    if (lastChild >= 0) next_[static_cast<std::size_t>(lastChild)] = extended;
    lastChild_[static_cast<std::size_t>(chain)] = extended;
    return extended;
  }

  void NoteElement(std::int32_t chain) { ++elements_[static_cast<std::size_t>(chain)]; }

  // The record of a leaf is the element at its parent chain that the walk
  // met last, since elements of one chain never nest.
  void NoteHolder(std::int32_t parentChain, std::int32_t leafChain) {
    const std::int64_t record = elements_[static_cast<std::size_t>(parentChain)];
    std::int64_t& last = lastHolder_[static_cast<std::size_t>(leafChain)];
    if (last == record) return;
    last = record;
    ++holders_[static_cast<std::size_t>(leafChain)];
  }

  bool EveryRecordHolds(std::int32_t chain, std::int32_t leafChain) const {
    return holders_[static_cast<std::size_t>(leafChain)] >=
           elements_[static_cast<std::size_t>(chain)];
  }

  // The chain of `chain` followed by `name`, or -1 when the walk never met it.
  std::int32_t Find(std::int32_t chain, const std::string& name) const {
    const auto named = nameIds_.find(name);
    if (named == nameIds_.end()) return -1;
    return links_.Find(static_cast<std::uint64_t>(chain) << 32 | named->second);
  }

  // The group whose path is the chain.
  std::int32_t& GroupOf(std::int32_t chain) { return groupOf_[static_cast<std::size_t>(chain)]; }
  // The member name that ends the chain, as its group keeps it, once known.
  const std::string*& MemberOf(std::int32_t chain) {
    return memberOf_[static_cast<std::size_t>(chain)];
  }

  static constexpr std::int32_t kDocumentElement = 0;

 private:
  std::int32_t Look(std::int32_t chain, const std::string& name) {
    const auto named = nameIds_.try_emplace(name, static_cast<std::uint32_t>(nameIds_.size()));
    const std::uint64_t link = static_cast<std::uint64_t>(chain) << 32 | named.first->second;
    const auto next = static_cast<std::int32_t>(groupOf_.size());
    const std::int32_t extended = links_.FindOrAdd(link, next);
    if (extended == next) {
      groupOf_.push_back(-1);
      memberOf_.push_back(nullptr);
      elements_.push_back(0);
      holders_.push_back(0);
      lastHolder_.push_back(-1);
      name_.push_back(&named.first->first);
      lastChild_.push_back(-1);
      next_.push_back(-1);
    }
    return extended;
  }

  std::unordered_map<std::string, std::uint32_t> nameIds_;
  ChainLinks links_;
  std::vector<std::int32_t> groupOf_{-1};              // by chain
  std::vector<const std::string*> memberOf_{nullptr};  // by chain
  // By chain: the elements met there, and as a leaf's chain, how many
  // records of its parent chain hold the leaf and the last one that did.
  std::vector<std::int64_t> elements_{0};
  std::vector<std::int64_t> holders_{0};
  std::vector<std::int64_t> lastHolder_{-1};
  // By chain: the name that ends it, the child of it that Extend gave last,
  // and the sibling chain that followed it last.
  std::vector<const std::string*> name_{nullptr};
  std::vector<std::int32_t> lastChild_{-1};
  std::vector<std::int32_t> next_{-1};
};
