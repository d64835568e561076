// Times a sweep where it passed the dial, from a narrow channel about the dial kept for the last
// crossing of the band: the channel's broadcast carriers notched out, dechirped about the moment
// the sweep was there and taken through a Hann window of some 90 kHz of sweep centred on it, so
// that each mode of the sweep is one tone, weighted alike either side of the dial, and modes a
// few tens of microseconds apart stand apart. The strongest there is the sweep's mode at the
// dial; its tone, fitted with the window's own shape, gives the moment to a small part of a
// microsecond.
#pragma once

#include <fftw3.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "sdr/iq_block.h"
#include "sdr/narrow_channel.h"
#include "sdr/sample_clock.h"

namespace zelvoran::sdr {

struct DialTimerSetup {
  double sampleRate = 0;  // nominal
  double rateHzPerS = 100e3;
  double keptSeconds = 30;  // how far back a sweep may be timed
};

struct DialPass {
  double atDialSeconds;  // from the clock's day origin
  double snrDb;          // over the noise in 3 kHz
};

class DialTimer {
 public:
  explicit DialTimer(const DialTimerSetup& setup);
  ~DialTimer();
  DialTimer(const DialTimer&) = delete;
  DialTimer& operator=(const DialTimer&) = delete;

  // Forgets the channel and follows `dialHz` (RF) from the next block on: after a retune.
  void Restart(double dialHz);
  // The next block of the source, in order.
  void Take(const IqBlock& block);

  // The strongest mode of the sweep that passed the dial within `reachSeconds` of
  // `roughSeconds` (clock seconds), the carriers at `carriersHz` (RF) notched first. None when no
  // mode stands out there (the sweep's MUF below the dial, say) or the samples are not kept.
  std::optional<DialPass> Time(double roughSeconds, double reachSeconds,
                               const std::vector<double>& carriersHz, const SampleClock& clock);

  // Channel samples in the window, and the channel's nominal rate.
  size_t WindowSamples() const { return n_; }
  double ChannelRate() const { return channelRate_; }

 private:
  struct Peak {
    double tone;   // Hz, in the dechirped window
    double power;  // of the tone, over the noise in 3 kHz
  };
  bool Window(double atSeconds, const std::vector<double>& carriersHz, const SampleClock& clock,
              double& binHz);
  void Blank();
  void Notch(const std::vector<double>& carriersHz, double binHz);
  std::optional<Peak> Strongest(double nearToneHz, double reachHz, double binHz, bool nearest);
  double NoisePerBin(double binHz);

  DialTimerSetup setup_;
  size_t factor_;
  double channelRate_;
  size_t n_;
  NarrowChannel channel_;
  double dialHz_ = 0;
  double centreHz_ = std::nan("");
  bool started_ = false;
  // The channel, a ring: its sample m (counted since the restart) stands on the source's sample
  // first_ + m * factor_.
  std::vector<Iq> ring_;
  uint64_t outputs_ = 0;
  uint64_t first_ = 0;
  std::unique_ptr<Iq[], void (*)(void*)> buffer_;
  std::unique_ptr<Iq[], void (*)(void*)> spectrum_;
  fftwf_plan forward_;
  fftwf_plan backward_;
  std::vector<float> window_;
  std::vector<float> noise_;
};

}  // namespace zelvoran::sdr
