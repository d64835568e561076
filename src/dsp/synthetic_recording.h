// A synthetic recording of a listener's receiver: band-limited noise, the sounders of a
// scenario swept through the audio at a given in-band SNR (sweep power over the noise power in
// 300-3000 Hz), optional further modes of each sweep, sweeps that are not the sounders' (other
// rates, the wrong sideband), lightning, noise bursts, the receiver's AGC, a PPS pulse on the
// right channel (shaped as a card may see it), and a sound card whose clock is off by a given
// ppm. It is an audio source itself, and knows its ground truth: the sounders' sweeps, which
// are the ones to be logged.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "board/scenario.h"
#include "dsp/audio_source.h"
#include "dsp/receiver_conditions.h"
#include "dsp/synthetic_pps.h"

namespace zelvoran::dsp {

// A further mode (or echo path) of every sweep, with a phase of its own.
struct Echo {
  double delayMs = 0;
  double relativeDb = 0;
};

// A sounder that is not to be logged: sweeping at another rate, or heard reversed (the
// receiver on the wrong sideband) when the rate is negative. Always heard, at its strength.
struct ForeignSounder {
  board::Sounder sounder;
  double hzPerSecond = 50'000;
};

struct RecordingPlan {
  int rate = 48000;
  bool stereo = true;  // right channel: the PPS pulse
  double startSecondOfDay = 43200;
  double seconds = 60;
  double ppm = 0;          // the card's clock fast by this much
  double noiseDbfs = -40;  // in-band noise power
  double snrShift = 0;     // added to every sounder's strength, which is its SNR in dB
  double snrSpread = 0;    // each sweep's SNR drawn this much either side
  std::vector<Echo> echoes;
  PpsPlan pps;
  uint32_t seed = 1;
  board::Scenario scenario = board::DefaultScenario();
  std::vector<ForeignSounder> foreign;
  CrashPlan crashes;
  BurstPlan bursts;
  AgcPlan agc;
};

// One sweep of the scenario within the recording.
struct TrueSweep {
  size_t sounder;
  int64_t k;      // sweep number since the first midnight
  double atDial;  // UTC seconds since the first midnight at which it passed the dial
  double snrDb;
  bool heard;  // false: faded out, not in the audio
};

std::vector<TrueSweep> SweepsOf(const RecordingPlan& plan);

class SyntheticSource : public AudioSource {
 public:
  explicit SyntheticSource(const RecordingPlan& plan);
  int SampleRate() const override { return spec_.rate; }
  int Channels() const override { return spec_.stereo ? 2 : 1; }
  size_t Read(float* interleaved, size_t maxFrames, double& hostSeconds) override;
  const std::vector<TrueSweep>& sweeps() const { return sweeps_; }

 private:
  // A sweep in the audio: a sounder's or a foreign one.
  struct AudibleSweep {
    double atDial;  // when it passes 0 Hz of the audio
    double begin;   // its audio, with every mode
    double end;
    double amplitude;
    double hzPerSecond;
    size_t phases;  // index of its modes' phases
  };
  void AddForeign();
  void AddAudible(double atDial, double snrDb, double hzPerSecond, uint64_t key);
  float Noise(double t);
  double SweepsAt(double t);
  double ModeAt(const AudibleSweep& s, double u, double phase) const;

  struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double Run(double x);
  };
  RecordingPlan spec_;
  std::vector<TrueSweep> sweeps_;
  std::vector<AudibleSweep> audible_;  // by their audio's start
  std::vector<double> phase_;          // per sweep: the first path's, then each echo's
  NoiseEvents noiseEvents_;
  ReceiverAgc agc_;
  double noisePower_;
  size_t firstActive_ = 0;
  int64_t frame_ = 0;
  int64_t total_;
  double noiseScale_;
  std::vector<Biquad> band_;
  SyntheticPps pps_;
  std::mt19937_64 random_;
  std::normal_distribution<double> gauss_;
};

// Writes the recording (WAV or FLAC by the name's ending, 16 bits) and its ground truth: one
// line per sweep "SOUNDER K AT_DIAL SNR_DB HEARD". False with `error` set on failure.
bool WriteRecording(const RecordingPlan& plan, const std::string& path, std::string& error);
bool WriteTruth(const std::vector<TrueSweep>& sweeps, const std::string& path, std::string& error);

}  // namespace zelvoran::dsp
