#include "sdr/click_finder.h"

#include <algorithm>

namespace zelvoran::sdr {

void ClickFinder::Scan(const IqBlock& block, std::vector<Click>& clicks,
                       const CarrierWhitener::Wanted& wanted) {
  echoSamples_ = kEchoSeconds * block.sampleRate;
  whitener_.Take(
      block,
      [this, &clicks](const Iq* x, size_t count, uint64_t first) {
        if (count == 0) Skip(first, clicks);
        for (size_t i = 0; i < count; ++i) Take(first + i, std::norm(x[i]), clicks);
      },
      wanted);
}

// Nothing is sought before `to`: what was heard up to the stretch passed over is decided.
void ClickFinder::Skip(uint64_t to, std::vector<Click>& clicks) {
  if (inBurst_) Finish(clicks);
  if (held_) {
    held_ = false;
    clicks.push_back(heldClick_);
  }
  next_ = to;
}

void ClickFinder::Take(uint64_t n, float power, std::vector<Click>& clicks) {
  Kept(n) = power;
  next_ = n + 1;
  if (held_ && !inBurst_ &&
      static_cast<double>(n) > heldClick_.sample + echoSamples_ + kWidest + kQuiet) {
    held_ = false;
    clicks.push_back(heldClick_);
  }
  const bool learnt = floor_ > 0;
  const bool loud = learnt && power > kRatio * floor_;
  // The floor learns from the quiet samples only, a span at a time.
  if (!loud) {
    spanSum_ += power;
    ++spanCount_;
  }
  if (++spanSeen_ == kFloorSpan) {
    if (spanCount_ > kFloorSpan / 2) {
      const double mean = spanSum_ / static_cast<double>(spanCount_);
      floor_ = learnt ? 0.9 * floor_ + 0.1 * mean : mean;
    } else {
      // Most of a span loud is no click: the band itself is louder (a retune into a busier
      // band, a gain raised), and the floor is learnt anew from the next span.
      floor_ = 0;
    }
    spanSum_ = 0;
    spanCount_ = 0;
    spanSeen_ = 0;
  }
  if (loud) {
    if (!inBurst_) {
      inBurst_ = true;
      loudCount_ = 0;
      peak_ = 0;
    }
    ++loudCount_;
    lastLoud_ = n;
    if (power > peak_) {
      peak_ = power;
      peakAt_ = n;
    }
  }
  if (inBurst_ && n >= lastLoud_ + kQuiet) Finish(clicks);
}

void ClickFinder::Finish(std::vector<Click>& clicks) {
  inBurst_ = false;
  if (loudCount_ > kLongest || peakAt_ < kReach || peakAt_ + kReach >= next_) return;
  // The whitened click rings faintly over the threshold: its width is taken near its peak.
  const uint64_t from = peakAt_ >= kWidthSpan ? peakAt_ - kWidthSpan : 0;
  const uint64_t to = std::min(next_ - 1, peakAt_ + kWidthSpan);
  if (next_ - from > kKept) return;  // its samples are no longer kept
  int wide = 0;
  for (uint64_t n = from; n <= to; ++n) wide += Kept(n) > peak_ / kWidthShare;
  if (wide > kWidest) return;
  double weight = 0, moment = 0;
  for (uint64_t n = peakAt_ - kReach; n <= peakAt_ + kReach; ++n) {
    const double p = std::max(0.0, static_cast<double>(Kept(n)) - floor_);
    weight += p;
    moment += p * (static_cast<double>(n) - static_cast<double>(peakAt_));
  }
  if (weight <= 0) return;
  Offer({static_cast<double>(peakAt_) + moment / weight, peak_ / floor_}, clicks);
}

void ClickFinder::Offer(const Click& click, std::vector<Click>& clicks) {
  if (held_ && click.sample - heldClick_.sample <= echoSamples_) {
    if (click.ratio > heldClick_.ratio) heldClick_ = click;
    return;
  }
  if (held_) clicks.push_back(heldClick_);
  held_ = true;
  heldClick_ = click;
}

uint64_t ClickFinder::ScannedTo() const {
  if (!held_) return next_;
  return std::min(next_, static_cast<uint64_t>(std::max(0.0, heldClick_.sample)));
}

}  // namespace zelvoran::sdr
