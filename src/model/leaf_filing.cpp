/*
 * Sorts leaves into groups by the chain of elements above them, as the walk steps through the
 * document. Two stacks move together, one of names and one of chain numbers, so that a leaf finds
 * its group by number instead of comparing paths. Start comes first, each Enter is paired with a
 * Leave, and Finish follows the last leaf.
 */
#include "model/leaf_filing.h"

#include "model/list_classification.h"

std::vector<std::string> g_vecPathStack;

namespace {

constexpr std::int32_t kDocumentElement = ChainTable::kDocumentElement;

// The chain of a group's path below the document element, or -1.
std::int32_t ChainOf(const ChainTable& chains, const LeafGroup& group) {
  std::int32_t chain = kDocumentElement;
  for (std::size_t i = 1; i < group.path.size() && chain >= 0; ++i)
    chain = chains.Find(chain, group.path[i]);
  return chain;
}

}  // namespace

void LeafFiling::Start(std::string documentElement) {
  g_vecGroups.clear();
  g_vecPathStack.assign(1, std::move(documentElement));
  // The old chains point into the member sets just cleared, so they must go too.
  chains_ = ChainTable();
  chainStack_.assign(1, kDocumentElement);
  chains_.NoteElement(kDocumentElement);
}

void LeafFiling::Enter(std::string name) {
  chainStack_.push_back(chains_.Extend(chainStack_.back(), name));
  chains_.NoteElement(chainStack_.back());
  g_vecPathStack.push_back(std::move(name));
}

void LeafFiling::Leave() {
  g_vecPathStack.pop_back();
  chainStack_.pop_back();
}

FiledLeaf LeafFiling::AddLeaf(LeafKind kind) {
  const std::size_t depth = chainStack_.size();
  const std::int32_t leafChain = chainStack_.back();
  const std::int32_t parentChain = depth > 1 ? chainStack_[depth - 2] : kDocumentElement;
  if (depth > 1 && kind != LeafKind::kProcessingInstruction)
    chains_.NoteHolder(parentChain, leafChain);
  const std::string& member = g_vecPathStack.back();
  // A text right below the document element always opens a group.
  std::int32_t* group = depth > 1 ? &chains_.GroupOf(parentChain) : nullptr;
  if (group && *group >= 0) {
    LeafGroup& found = g_vecGroups[static_cast<std::size_t>(*group)];
    ++found.leafCount;
    const std::string*& kept = chains_.MemberOf(leafChain);
    if (!kept) kept = &*found.members.insert(member).first;
    return {*group, kept};
  }
  const auto added = static_cast<std::int32_t>(g_vecGroups.size());
  // The path leaves out the last name, which is the member; for a text right below the document
  // element it is empty.
  g_vecGroups.push_back(
      LeafGroup{{member}, {g_vecPathStack.begin(), g_vecPathStack.end() - 1}, 1, {}});
  const std::string* kept = &*g_vecGroups.back().members.begin();
  if (group) {
    *group = added;
    chains_.MemberOf(leafChain) = kept;
  }
  return {added, kept};
}

void LeafFiling::Finish() {
  for (LeafGroup& group : g_vecGroups) {
    group.inEveryRecord.clear();
    if (!IsListGroup(group)) continue;
    const std::int32_t chain = ChainOf(chains_, group);
    for (const std::string& member : group.members) {
      const std::int32_t leafChain = chain >= 0 ? chains_.Find(chain, member) : -1;
      // With three records, a member in all three gives 3 >= 3, true, and one in two of them 2 >=
      // 3, false; a record that holds it twice counts once.
      group.inEveryRecord.push_back(leafChain >= 0 && chains_.EveryRecordHolds(chain, leafChain));
    }
  }
}
