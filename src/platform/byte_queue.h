// A fixed-capacity byte FIFO: the driver queues of a COM port.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelvoran {

class ByteQueue {
 public:
  explicit ByteQueue(size_t capacity) : buffer_(capacity) {}

  size_t size() const { return count_; }
  size_t capacity() const { return buffer_.size(); }
  size_t room() const { return buffer_.size() - count_; }

  // Appends what fits and returns how many bytes that was.
  size_t Push(const uint8_t* data, size_t n) {
    n = std::min(n, room());
    for (size_t i = 0; i < n; ++i) buffer_[(head_ + count_ + i) % buffer_.size()] = data[i];
    count_ += n;
    return n;
  }

  // Copies up to `n` bytes from the front without removing them.
  size_t Peek(uint8_t* out, size_t n) const {
    n = std::min(n, count_);
    for (size_t i = 0; i < n; ++i) out[i] = buffer_[(head_ + i) % buffer_.size()];
    return n;
  }

  void Drop(size_t n) {
    n = std::min(n, count_);
    head_ = (head_ + n) % buffer_.size();
    count_ -= n;
  }

  size_t Pop(uint8_t* out, size_t n) {
    n = Peek(out, n);
    Drop(n);
    return n;
  }

  void Clear() {
    head_ = 0;
    count_ = 0;
  }

 private:
  std::vector<uint8_t> buffer_;
  size_t head_ = 0;
  size_t count_ = 0;
};

}  // namespace zelvoran
