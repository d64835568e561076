// The shared block of the waterfalls' pictures, mapped on first use and kept for the life of
// the program.
#include "display/picture_memory.h"

#include <sys/mman.h>

#include <bitset>
#include <cstdint>
#include <mutex>

#include "display/waterfall.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

namespace zelvoran {
namespace {

// Memory no picture may touch now, as AddressSanitizer is told; nothing without it.
void Poison(const void* at, size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  __asan_poison_memory_region(at, bytes);
#else
  (void)at;
  (void)bytes;
#endif
}

void Unpoison(const void* at, size_t bytes) {
#if defined(__SANITIZE_ADDRESS__)
  __asan_unpoison_memory_region(at, bytes);
#else
  (void)at;
  (void)bytes;
#endif
}

constexpr size_t kHugePage = size_t{2} << 20;
constexpr size_t kPictureBytes = sizeof(uint32_t) * kWaterfallWidth * kWaterfallHeight;
constexpr size_t kSlotBytes = (kPictureBytes + 63) / 64 * 64;  // each picture on its own lines
constexpr size_t kSlots = kHugePage / kSlotBytes;
static_assert(kSlots >= kWaterfalls, "a receiver's pictures fit the block");

struct Block {
  std::mutex lock;
  uint8_t* base = nullptr;  // aligned to the huge page; nullptr when it could not be mapped
  bool mapped = false;
  std::bitset<kSlots> taken;

  // Twice the size is reserved so that an aligned 2 MB lies inside it.
  void Map() {
    mapped = true;
    void* at = ::mmap(nullptr, 2 * kHugePage, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (at == MAP_FAILED) return;
    const auto start = reinterpret_cast<uintptr_t>(at);
    base = reinterpret_cast<uint8_t*>((start + kHugePage - 1) / kHugePage * kHugePage);
    ::madvise(base, kHugePage, MADV_HUGEPAGE);  // a hint: without huge pages, small ones
    Poison(base, kHugePage);                    // free slots and the gaps between pictures
  }
};

Block& Shared() {
  static Block block;
  return block;
}

}  // namespace

void* TakePictureMemory(size_t bytes) {
  if (bytes != kPictureBytes) return nullptr;
  Block& b = Shared();
  const std::lock_guard<std::mutex> hold(b.lock);
  if (!b.mapped) b.Map();
  if (b.base == nullptr) return nullptr;
  for (size_t i = 0; i < kSlots; ++i) {
    if (b.taken[i]) continue;
    b.taken[i] = true;
    uint8_t* slot = b.base + i * kSlotBytes;
    Unpoison(slot, kPictureBytes);
    return slot;
  }
  return nullptr;
}

bool ReturnPictureMemory(void* at) {
  Block& b = Shared();
  const std::lock_guard<std::mutex> hold(b.lock);
  const auto* p = static_cast<uint8_t*>(at);
  if (b.base == nullptr || p < b.base || p >= b.base + kSlots * kSlotBytes) return false;
  const size_t slot = static_cast<size_t>(p - b.base) / kSlotBytes;
  b.taken[slot] = false;
  Poison(b.base + slot * kSlotBytes, kPictureBytes);
  return true;
}

}  // namespace zelvoran
