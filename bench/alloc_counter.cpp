#include "alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> gAllocations{0};

void* CountedAlloc(std::size_t rSize) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(rSize == 0 ? 1 : rSize)) return block;
  throw std::bad_alloc();
}

}  // namespace

namespace benchalloc {

long long Allocations() { return gAllocations.load(std::memory_order_relaxed); }

}  // namespace benchalloc

// The replacements pair malloc with free; g++ cannot see that the pairing is ours and may warn.
// The aligned forms are left to the library: they allocate apart from these and free their own.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t rSize) { return CountedAlloc(rSize); }
void* operator new[](std::size_t rSize) { return CountedAlloc(rSize); }
void operator delete(void* rBlock) noexcept { std::free(rBlock); }
void operator delete[](void* rBlock) noexcept { std::free(rBlock); }
void operator delete(void* rBlock, std::size_t) noexcept { std::free(rBlock); }
void operator delete[](void* rBlock, std::size_t) noexcept { std::free(rBlock); }
#pragma GCC diagnostic pop
