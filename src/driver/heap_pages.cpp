#include "driver/heap_pages.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Smaller samples end in milliseconds, where the fault of a huge page costs
// more than it saves.
constexpr std::uintmax_t kLargeSample = 16u << 20;
// The tree and the tables take about six times the file.
constexpr std::uintmax_t kHeapPerSampleByte = 6;
constexpr std::uintptr_t kHugePage = 2u << 20;
// Below the largest mmap threshold, so that it comes from the heap.
constexpr std::size_t kGrowingBlock = 16u << 20;
// The C library's own padding of a heap growth.
constexpr int kDefaultTopPad = 128 << 10;

}  // namespace

void PrepareHeapFor(const char* samplePath) {
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  struct stat sample {};
  if (!samplePath || stat(samplePath, &sample) != 0) return;
  const auto sampleBytes = static_cast<std::uintmax_t>(sample.st_size);
  if (sampleBytes < kLargeSample) return;
  const auto heapBytes = static_cast<int>(
      std::min<std::uintmax_t>(sampleBytes, INT_MAX / kHeapPerSampleByte) * kHeapPerSampleByte);
  // Grow the heap by all that the run will need at once, keep it when blocks
  // are freed, and mark the new part for huge pages.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kGrowingBlock * 2));
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  mallopt(M_TOP_PAD, heapBytes);
  auto* const before = static_cast<char*>(sbrk(0));
  void* const block = std::malloc(kGrowingBlock);
  if (block) *static_cast<volatile char*>(block) = 0;  // an unused block may be left out
  auto* const after = static_cast<char*>(sbrk(0));
  mallopt(M_TOP_PAD, kDefaultTopPad);
  const auto start = reinterpret_cast<std::uintptr_t>(before + kHugePage - 1) & ~(kHugePage - 1);
  const bool grew = after > before && start < reinterpret_cast<std::uintptr_t>(after);
  if (grew)
    madvise(reinterpret_cast<void*>(start), reinterpret_cast<std::uintptr_t>(after) - start,
            MADV_HUGEPAGE);
  std::free(block);
#else
  (void)samplePath;
#endif
}
