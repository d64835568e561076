// Finds the PPS click in IQ: the pulse coupled into the antenna input shows as a burst a few
// samples wide, far above everything else in the band once its carriers are held down to the
// noise. Each burst is timed to a fraction of a
// sample by the centroid of its power, which for a click symmetric in time is its middle. A
// burst wider than a click (lightning, a switching spike ringing on) is not one, nor is one
// beside a louder within a fifth of a millisecond: the carriers held down leave faint echoes of
// a click some tens of microseconds either side.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sdr/carrier_whitener.h"
#include "sdr/iq_block.h"

namespace zelvoran::sdr {

struct Click {
  double sample;  // where its middle is, in the source's samples
  double ratio;   // its peak power over the band's mean power
};

class ClickFinder {
 public:
  // Scans a block that follows on from the last one scanned; clicks go to `clicks`. Stretches
  // `wanted` says no to are passed over (once the PPS is known, all but where it falls).
  void Scan(const IqBlock& block, std::vector<Click>& clicks,
            const CarrierWhitener::Wanted& wanted = {});
  // Every click before this sample has been found: the scan runs a little behind the blocks.
  uint64_t ScannedTo() const;

  static constexpr double kRatio = 30;  // 15 dB over the whitened band's mean power
  static constexpr int kLongest = 96;   // samples over the threshold in one click at most
  static constexpr int kWidest = 12;    // samples within 15 dB of its peak at most

 private:
  static constexpr int kReach = 6;             // samples either side of the peak in the centroid
  static constexpr float kWidthShare = 31.6f;  // of its peak: where a click's width is taken
  static constexpr size_t kKept = 256;  // the whitened click rings on for some tens of samples
  static constexpr uint64_t kWidthSpan = 16;  // samples either side of the peak
  static constexpr int kQuiet = 16;           // samples under the threshold that end a burst
  static constexpr size_t kFloorSpan = 1024;

  static constexpr double kEchoSeconds = 200e-6;

  void Take(uint64_t n, float power, std::vector<Click>& clicks);
  void Finish(std::vector<Click>& clicks);
  void Offer(const Click& click, std::vector<Click>& clicks);
  void Skip(uint64_t to, std::vector<Click>& clicks);
  float& Kept(uint64_t n) { return kept_[n % kKept]; }

  CarrierWhitener whitener_;
  std::array<float, kKept> kept_{};
  double floor_ = 0;  // mean power of the band without its bursts
  double spanSum_ = 0;
  size_t spanCount_ = 0;
  size_t spanSeen_ = 0;
  // The burst being gathered.
  bool inBurst_ = false;
  uint64_t peakAt_ = 0;
  float peak_ = 0;
  uint64_t lastLoud_ = 0;
  int loudCount_ = 0;
  uint64_t next_ = 0;
  double echoSamples_ = 0;
  bool held_ = false;  // the loudest click of the last echo span, not yet handed on
  Click heldClick_{};
};

}  // namespace zelvoran::sdr
