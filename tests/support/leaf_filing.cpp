#include "support/leaf_filing.h"

#include "model/leaf_filing.h"

namespace {

// How many names of the path stack the next leaf keeps: those above the
// leaf that the stack shares with the last one.
std::size_t SharedParentDepth(const std::vector<std::string>& stack) {
  std::size_t shared = 1;
  while (shared < g_vecPathStack.size() && shared + 1 < stack.size() &&
         g_vecPathStack[shared] == stack[shared])
    ++shared;
  return shared;
}

}  // namespace

std::vector<std::int32_t> FileLeaves(const std::vector<std::vector<std::string>>& stacks) {
  std::vector<std::int32_t> positions;
  if (stacks.empty()) return positions;
  LeafFiling filing;
  filing.Start(stacks.front().front());
  for (const std::vector<std::string>& stack : stacks) {
    const std::size_t shared = SharedParentDepth(stack);
    while (g_vecPathStack.size() > shared) filing.Leave();
    for (std::size_t i = g_vecPathStack.size(); i < stack.size(); ++i) filing.Enter(stack[i]);
    positions.push_back(filing.AddLeaf(LeafKind::kNode).groupIndex);
    if (stack.size() > 1) filing.Leave();
  }
  filing.Finish();
  return positions;
}
