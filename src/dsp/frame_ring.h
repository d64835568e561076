// The hand-over from a sound card's callback to the engine: one producer (the callback),
// one consumer (the engine), no lock and no allocation once made. Frames go in blocks, each
// with the computer's time of its first frame; a block that finds no room is dropped
// whole and counted, so the consumer never sees a gap inside a block.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelvoran::dsp {

class FrameRing {
 public:
  FrameRing(size_t capacityFrames, int channels, size_t capacityBlocks)
      : channels_(static_cast<size_t>(channels)),
        capacity_(capacityFrames),
        samples_(capacityFrames * static_cast<size_t>(channels)),
        stamps_(capacityBlocks) {}

  // Producer: false when the block was dropped for want of room.
  bool Push(const float* interleaved, size_t frames, double hostSeconds) {
    const uint64_t written = written_.load(std::memory_order_relaxed);
    const uint64_t blocks = blocksWritten_.load(std::memory_order_relaxed);
    if (frames == 0) return true;
    if (written + frames - read_.load(std::memory_order_acquire) > capacity_ ||
        blocks - blocksRead_.load(std::memory_order_acquire) >= stamps_.size()) {
      dropped_.fetch_add(frames, std::memory_order_relaxed);
      return false;
    }
    CopyIn(interleaved, frames, written);
    stamps_[blocks % stamps_.size()] = Stamp{written, hostSeconds};
    blocksWritten_.store(blocks + 1, std::memory_order_release);
    written_.store(written + frames, std::memory_order_release);
    return true;
  }

  // Consumer: up to maxFrames of the oldest block (never past its end), 0 when empty.
  size_t Pop(float* interleaved, size_t maxFrames, double& hostSeconds, double sampleRate) {
    const uint64_t written = written_.load(std::memory_order_acquire);
    const uint64_t blocks = blocksWritten_.load(std::memory_order_acquire);
    const uint64_t read = read_.load(std::memory_order_relaxed);
    uint64_t block = blocksRead_.load(std::memory_order_relaxed);
    if (read == written || block == blocks) return 0;
    const Stamp& stamp = stamps_[block % stamps_.size()];
    const uint64_t end = block + 1 < blocks ? stamps_[(block + 1) % stamps_.size()].first : written;
    const size_t frames = static_cast<size_t>(std::min<uint64_t>(maxFrames, end - read));
    hostSeconds = stamp.hostSeconds + static_cast<double>(read - stamp.first) / sampleRate;
    CopyOut(interleaved, frames, read);
    if (read + frames == end) ++block;
    blocksRead_.store(block, std::memory_order_release);
    read_.store(read + frames, std::memory_order_release);
    return frames;
  }

  uint64_t DroppedFrames() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  struct Stamp {
    uint64_t first = 0;  // ring frame index of the block's first frame
    double hostSeconds = 0;
  };

  void CopyIn(const float* from, size_t frames, uint64_t at) {
    const size_t start = static_cast<size_t>(at % capacity_);
    const size_t head = std::min(frames, capacity_ - start);
    std::copy_n(from, head * channels_, samples_.data() + start * channels_);
    std::copy_n(from + head * channels_, (frames - head) * channels_, samples_.data());
  }

  void CopyOut(float* to, size_t frames, uint64_t at) const {
    const size_t start = static_cast<size_t>(at % capacity_);
    const size_t head = std::min(frames, capacity_ - start);
    std::copy_n(samples_.data() + start * channels_, head * channels_, to);
    std::copy_n(samples_.data(), (frames - head) * channels_, to + head * channels_);
  }

  const size_t channels_;
  const size_t capacity_;
  std::vector<float> samples_;
  std::vector<Stamp> stamps_;
  std::atomic<uint64_t> written_{0};
  std::atomic<uint64_t> read_{0};
  std::atomic<uint64_t> blocksWritten_{0};
  std::atomic<uint64_t> blocksRead_{0};
  std::atomic<uint64_t> dropped_{0};
};

}  // namespace zelvoran::dsp
