#include "support/leaf_filing.h"

#include "model/group_table.h"

namespace {

// The names and chain numbers that the walk keeps for the current node.
class StackWalk {
 public:
  explicit StackWalk(const std::string& documentElement) : names_{documentElement}, chains_{0} {
    NoteElement(0);
  }

  std::int32_t File(const std::vector<std::string>& stack) {
    LeaveTo(SharedParentDepth(stack));
    for (std::size_t i = names_.size(); i < stack.size(); ++i) Enter(stack[i]);
    const std::size_t depth = chains_.size();
    const std::int32_t parentChain = depth > 1 ? chains_[depth - 2] : 0;
    const FiledLeaf filed = FileLeaf(names_, parentChain, chains_.back());
    // Text right below the document element adds no name of its own.
    if (depth > 1) {
      NoteMemberInRecord(parentChain, chains_.back());
      LeaveTo(depth - 1);
    }
    return filed.groupIndex;
  }

 private:
  // How many names the walk keeps: those above the leaf that both stacks hold.
  std::size_t SharedParentDepth(const std::vector<std::string>& stack) const {
    std::size_t shared = 1;
    while (shared < names_.size() && shared + 1 < stack.size() && names_[shared] == stack[shared])
      ++shared;
    return shared;
  }

  void Enter(const std::string& name) {
    chains_.push_back(ChainWithName(chains_.back(), name));
    NoteElement(chains_.back());
    names_.push_back(name);
  }

  void LeaveTo(std::size_t depth) {
    names_.resize(depth);
    chains_.resize(depth);
  }

  std::vector<std::string> names_;
  std::vector<std::int32_t> chains_;
};

}  // namespace

std::vector<std::int32_t> FileLeaves(const std::vector<std::vector<std::string>>& stacks) {
  ClearGroups();
  std::vector<std::int32_t> positions;
  if (stacks.empty()) return positions;
  StackWalk walk(stacks.front().front());
  for (const std::vector<std::string>& stack : stacks) positions.push_back(walk.File(stack));
  return positions;
}
