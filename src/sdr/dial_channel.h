// What a listener's receiver at the dial would hear, a millisecond at a time: the IQ's power in
// the kilohertz above the dial (the middle of an upper-sideband channel), kept for the last
// minute so the board's raw stream can be written well behind the IQ.
#pragma once

#include <cstdint>
#include <vector>

#include "sdr/iq_block.h"

namespace zelvoran::sdr {

class DialChannel {
 public:
  DialChannel(double sampleRate, double dialHz);

  void Take(const IqBlock& block);
  // The raw stream's amplitude byte for the millisecond starting at source sample `sample`: the
  // floor of the channel at 40, as the board's.
  uint8_t ByteAt(double sample) const;

  static constexpr uint8_t kFloorByte = 40;

 private:
  static constexpr size_t kKeptMs = 60000;
  void EndMillisecond();

  double sampleRate_;
  double dialHz_;
  double samplesPerMs_;
  double centre_ = 0;
  double phase_ = 0;          // turns
  std::vector<float> power_;  // by millisecond of samples, modulo kKeptMs
  int64_t ms_ = 0;            // the millisecond being summed
  double sumRe_ = 0, sumIm_ = 0;
  double floor_ = 0;
};

}  // namespace zelvoran::sdr
