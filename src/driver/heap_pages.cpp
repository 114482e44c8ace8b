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

#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
namespace {

// A smaller sample's run is short and its heap small, and huge pages would
// only add to its memory. Past the larger bound the heap is hundreds of MiB,
// and zeroing that many fresh huge pages was measured to cost more than the
// faults they save: up to three times the run where the host backs a
// virtual machine's memory on first touch.
constexpr std::uintmax_t kLargeSample = 1u << 20;
constexpr std::uintmax_t kHugeSample = 16u << 20;
// The tree and the tables take from three times the file, for long lists of
// records, to thirty-two times, for thousands of groups. The heap is grown
// for the most, up to 128 MiB more than the least: what is not touched
// costs no memory.
constexpr std::uintmax_t kLeastHeapPerSampleByte = 3;
constexpr std::uintmax_t kMostHeapPerSampleByte = 32;
constexpr std::uintmax_t kHeapAllowance = 128u << 20;
constexpr std::uintptr_t kHugePage = 2u << 20;
// Below the largest mmap threshold, so that it comes from the heap.
constexpr std::size_t kGrowingBlock = 16u << 20;
// The C library's own padding of a heap growth.
constexpr int kDefaultTopPad = 128 << 10;

// What the heap will grow to for the sample, or 0 where it gets no huge pages.
int HeapBytesFor(const char* samplePath) {
  struct stat sample {};
  if (!samplePath || stat(samplePath, &sample) != 0) return 0;
  const std::uintmax_t sampleBytes = std::min<std::uintmax_t>(sample.st_size, INT_MAX);
  if (sampleBytes < kLargeSample || sampleBytes > kHugeSample) return 0;
  const std::uintmax_t heapBytes = std::min(sampleBytes * kMostHeapPerSampleByte,
                                            sampleBytes * kLeastHeapPerSampleByte + kHeapAllowance);
  return static_cast<int>(std::min<std::uintmax_t>(heapBytes, INT_MAX));
}

std::uintptr_t ProgramBreak() { return reinterpret_cast<std::uintptr_t>(sbrk(0)); }

}  // namespace

void PrepareHeapFor(const char* samplePath) {
  const int heapBytes = HeapBytesFor(samplePath);
  if (heapBytes == 0) return;
  // Grow the heap by all that the run will need at once and keep it when
  // blocks are freed. Where the C library's allocator is replaced, as under
  // a sanitizer, the break does not move and nothing more happens.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kGrowingBlock * 2));
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  mallopt(M_TOP_PAD, heapBytes);
  const std::uintptr_t before = ProgramBreak();
  void* const block = std::malloc(kGrowingBlock);
  if (block) *static_cast<volatile char*>(block) = 0;  // an unused block may be left out
  const std::uintptr_t after = ProgramBreak();
  mallopt(M_TOP_PAD, kDefaultTopPad);
  const std::uintptr_t start = (before + kHugePage - 1) & ~(kHugePage - 1);
  if (after > start) madvise(reinterpret_cast<void*>(start), after - start, MADV_HUGEPAGE);
  std::free(block);
}
#else
void PrepareHeapFor(const char*) {}
#endif
