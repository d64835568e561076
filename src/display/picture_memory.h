// Where the waterfalls' pixels live: the eight pictures of a receiver share one 2 MB block,
// which the system may back with a single huge page. Touched for the first time, eight pictures
// of their own cost about 500 page faults, a millisecond or two of every start.
#pragma once

#include <cstddef>
#include <memory>

namespace zelvoran {

// A block of `bytes` from the shared one, or nullptr when it is taken up or the size is not a
// picture's. Under AddressSanitizer the free blocks and the gaps between them are poisoned, so
// that an overrun or a use after return is still caught.
void* TakePictureMemory(size_t bytes);
// Gives a block back; false when `at` did not come from TakePictureMemory.
bool ReturnPictureMemory(void* at);

// The allocator of a picture's pixels: from the shared block while it has room, else the heap.
template <class T>
struct PictureAllocator {
  using value_type = T;
  PictureAllocator() = default;
  template <class U>
  explicit PictureAllocator(const PictureAllocator<U>&) {}

  T* allocate(size_t n) {
    if (void* at = TakePictureMemory(n * sizeof(T))) return static_cast<T*>(at);
    return std::allocator<T>().allocate(n);
  }
  void deallocate(T* at, size_t n) {
    if (!ReturnPictureMemory(at)) std::allocator<T>().deallocate(at, n);
  }
  friend bool operator==(const PictureAllocator&, const PictureAllocator&) { return true; }
};

}  // namespace zelvoran
