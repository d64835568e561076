// What a listener's receiver adds to the sounders in a synthetic recording: lightning crashes,
// long noise bursts and the receiver's AGC. Every event is drawn from the recording's seed, so
// the same plan makes the same recording.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelvoran::dsp {

// Crashes at random moments, each of one to three strokes of 0.3 to 50 ms that die away.
struct CrashPlan {
  double perMinute = 0;
  double lowDb = 20;  // a stroke's peak in-band power over the noise's
  double highDb = 40;
};

// A burst of noise ending a little before some of the sounders' sweeps.
struct BurstPlan {
  double share = 0;  // of the sweeps that follow one
  double shortestSeconds = 0.1;
  double longestSeconds = 2;
  double lowDb = 15;  // in-band power over the noise's
  double highDb = 25;
  double nearestSeconds = 0.5;  // from the burst's end to the sweep
  double farthestSeconds = 3;
};

// A hang AGC: above its knee the gain drops at once to hold the envelope there, stays down for
// its hold time after the loud signal, then comes back at its release rate.
struct AgcPlan {
  bool on = false;
  double kneeDb = 20;  // envelope over the noise's RMS amplitude
  double shortestHoldSeconds = 0.2;
  double longestHoldSeconds = 1;
  double releaseDbPerSecond = 60;
};

// A stretch of extra noise: its start, length and the amplitude over the noise's at its start.
struct NoiseEvent {
  double start;
  double seconds;
  double amplitude;
  bool decays;  // a lightning stroke dies away; a burst stays level
};

// The strokes of the crashes within [begin, begin + seconds), in time order.
std::vector<NoiseEvent> CrashesOf(const CrashPlan& plan, double begin, double seconds,
                                  uint32_t seed);
// The bursts before the sweeps at `sweepTimes`, in time order.
std::vector<NoiseEvent> BurstsBefore(const BurstPlan& plan, const std::vector<double>& sweepTimes,
                                     uint32_t seed);

// The extra noise's amplitude, relative to the noise's own, at times that only go forward.
class NoiseEvents {
 public:
  explicit NoiseEvents(std::vector<NoiseEvent> events);
  double AmplitudeAt(double t);

 private:
  std::vector<NoiseEvent> events_;
  size_t first_ = 0;  // the events before it have ended
};

class ReceiverAgc {
 public:
  ReceiverAgc(const AgcPlan& plan, int rate, double noiseRms, uint32_t seed);
  // The next sample after the AGC, given the receiver's audio before it.
  double Apply(double x);

 private:
  double DrawHold();

  AgcPlan plan_;
  bool on_;
  double knee_;
  double envelopeDecay_;  // per sample
  double attack_;         // share of the way to the wanted gain per sample
  double releaseDb_;      // per sample
  double rate_;
  double envelope_ = 0;
  double gainDb_ = 0;
  int64_t holdLeft_ = 0;
  int64_t hold_ = 0;
  uint64_t events_ = 0;
  uint32_t seed_;
};

}  // namespace zelvoran::dsp
