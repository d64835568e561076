// The software board's line to the serial layer: one producer (the board's thread), one
// consumer (the GUI thread), no lock, fixed size, as a UART's FIFO.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelvoran::dsp {

class ByteRing {
 public:
  explicit ByteRing(size_t capacity) : bytes_(capacity) {}

  size_t Room() const {
    return bytes_.size() - static_cast<size_t>(written_.load(std::memory_order_relaxed) -
                                               read_.load(std::memory_order_acquire));
  }

  // Producer: all of them or nothing.
  bool Push(const uint8_t* data, size_t count) {
    const uint64_t written = written_.load(std::memory_order_relaxed);
    if (count > Room()) return false;
    for (size_t i = 0; i < count; ++i) bytes_[(written + i) % bytes_.size()] = data[i];
    written_.store(written + count, std::memory_order_release);
    return true;
  }

  // Consumer: up to `count` of the oldest bytes.
  size_t Pop(uint8_t* out, size_t count) {
    const uint64_t read = read_.load(std::memory_order_relaxed);
    const size_t n =
        std::min(count, static_cast<size_t>(written_.load(std::memory_order_acquire) - read));
    for (size_t i = 0; i < n; ++i) out[i] = bytes_[(read + i) % bytes_.size()];
    read_.store(read + n, std::memory_order_release);
    return n;
  }

 private:
  std::vector<uint8_t> bytes_;
  std::atomic<uint64_t> written_{0};
  std::atomic<uint64_t> read_{0};
};

}  // namespace zelvoran::dsp
