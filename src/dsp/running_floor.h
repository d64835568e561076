// The noise floor of the matched filter's output: the median power of the blocks within a
// quarter of a second either side. A sweep, a crash or a burst of noise fills only a few of
// them (or, for a burst, its own stretch) and so does not carry the floor away, and a step in
// the receiver's gain (its AGC) is followed as it comes rather than after it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelvoran::dsp {

class RunningFloor {
 public:
  static constexpr int64_t kBlock = 64;  // output samples: 8 ms
  static constexpr int64_t kReach = 32;  // blocks either side

  // The mean power of the next block (a number).
  void Add(double power);
  // The floor of the next block not yet given: once kReach blocks after it are in, or at the
  // end of the input as soon as it is in itself. False while it must wait.
  bool Next(bool ending, double& floor);

 private:
  static constexpr size_t kSize = 2 * kReach + 2;  // the window and the block just added
  static size_t Ring(int64_t block) { return static_cast<size_t>(block % int64_t{kSize}); }
  void Insert(double power);
  void Remove(double power);
  // Takes `out` from the window and puts `in` in its place.
  void Replace(double out, double in);

  std::array<double, kSize> ring_{};    // by block index
  std::array<double, kSize> window_{};  // blocks oldest_ to sorted_, sorted by power
  size_t count_ = 0;
  int64_t added_ = 0;
  int64_t given_ = 0;
  int64_t oldest_ = 0;  // the first block in the window
  int64_t sorted_ = 0;  // the first block added but not yet in the window
};

}  // namespace zelvoran::dsp
