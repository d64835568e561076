// Finds every sweep crossing the tuned band. The IQ is dechirped against the sounders' rate
// and cut into windows of about a quarter second; each window's spectrum holds every sweep in
// the band as one tone, in the same bin from the sweep's entry at the lower edge to its exit at
// the upper (the time map takes the sample clock's error out). Each bin counts the windows in
// which it stood well over the noise, in two windows running: a sweep fills it for its whole
// crossing, noise and broadcast carriers (which dechirp into sweeps of their own, through each
// bin in one window) do not. When a bin's crossing is over, a bin whose count passed the
// threshold and leads its neighbourhood (20 ms of delay either way: the modes of one sweep) is a
// sweep. Its time is taken where the sweep passed the dial, from the strongest mode there, by
// the dial's own timer (a narrow channel about the dial, a Hann window centred on the sweep's
// passing); so it carries that mode's delay at the dial, as a board at that dial would hear it.
#pragma once

#include <complex>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "sdr/dechirp.h"
#include "sdr/iq_block.h"
#include "sdr/sample_clock.h"

namespace zelvoran::sdr {

struct BandSweep {
  double atDialSeconds;  // from the clock's day origin: when the strongest mode passed the dial
  double zeroSeconds;    // the same less the sweep's time from 0 Hz to the dial
  double snrDb;          // the strongest mode at the dial, over the noise in 3 kHz
  double rateHzPerS;
  bool timedAtDial;  // false: the sweep did not reach the dial (its MUF below it, say) and is
                     // timed to a bin only, by its strongest mode anywhere in the band
  uint64_t sample;   // the source's sample at which it passed the dial (or its strongest point)
};

// One dechirped window, for whoever wants more than the detections (an ionogram): its
// spectrum, unnormalised, bin b at tone b * binHz (aliased into +-sampleRate/2), the window's
// span, and the mean noise power of one bin.
struct DechirpedWindow {
  const std::complex<float>* spectrum;
  size_t bins;
  double binHz;
  double sampleRateHz;  // true, as the clock measures it
  DechirpSpan span;     // firstSeconds: the window's first sample
  double middleSeconds;
  uint64_t firstSample;
  double noisePerBin;
};

struct BandSweepSetup {
  double sampleRate = 0;  // nominal
  double rateHzPerS = 100e3;
  double dialHz = 0;  // where the chirp time is taken; the centre when 0 or outside the band
};

class BandSweepFinder {
 public:
  using SweepSink = std::function<void(const BandSweep&)>;
  using WindowSink = std::function<void(const DechirpedWindow&)>;

  BandSweepFinder(const BandSweepSetup& setup, SweepSink sweeps, WindowSink windows = {});
  ~BandSweepFinder();
  BandSweepFinder(const BandSweepFinder&) = delete;
  BandSweepFinder& operator=(const BandSweepFinder&) = delete;

  // The next block, after `clock` has taken it.
  void Take(const IqBlock& block, const SampleClock& clock);

  size_t WindowSamples() const;
  // How long after a sweep's exit from the band it is reported at the latest, in seconds.
  double Latency() const;

 private:
  struct Engine;
  std::unique_ptr<Engine> engine_;
};

}  // namespace zelvoran::sdr
