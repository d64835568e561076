// The matched filter for the 100 kHz/s sweep: the receiver audio at its native rate is
// correlated with the analytic chirp over the 300-3000 Hz passband by overlap-save fast
// convolution. The inverse transform is taken over the lowest 8 kHz of the spectrum only, so
// the output comes at the codec's 8000 samples per second of the input's clock, with output
// sample m standing for the sweep that passed 0 Hz at input frame m * rate / 8000 exactly.
#pragma once

#include <array>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dsp/sweep_lobe.h"

namespace zelvoran::dsp {

class ChirpCorrelator {
 public:
  static constexpr int kOutputRate = 8000;

  explicit ChirpCorrelator(int inputRate);
  ~ChirpCorrelator();
  ChirpCorrelator(const ChirpCorrelator&) = delete;
  ChirpCorrelator& operator=(const ChirpCorrelator&) = delete;

  // The 16-tap compensation filter the codec-rate audio passes before the detector.
  void SetCompensation(const std::array<double, 16>& taps);

  // Room for input frames before the next transform is due.
  size_t Room() const { return fftSize_ - filled_; }
  // Appends audio frames (already gained); at most Room().
  void Push(const float* frames, size_t count);
  // Or writes them in place: Room() frames from Space(), then says how many with Pushed().
  float* Space() { return input_ + filled_; }
  void Pushed(size_t count) { filled_ += count; }
  // When the buffer is full: correlates it and returns the new output samples (HopOutputs()
  // of them, valid until the next call), else nullptr.
  const std::complex<float>* Correlate();
  size_t HopOutputs() const { return hopOutputs_; }
  // The transforms' lengths (input frames, 8 kHz outputs) and the frames a hop moves on.
  size_t TransformFrames() const { return fftSize_; }
  size_t TransformOutputs() const { return outSize_; }
  size_t HopFrames() const { return hopFrames_; }
  // The output for one sweep level across the band, with the compensation.
  const SweepLobe& Lobe() const { return lobe_; }

 private:
  void MakeTemplate();
  void MakeWeights();
  void MakeLobe();

  int rate_;
  size_t fftSize_;    // input frames per transform
  size_t outSize_;    // its 8 kHz length
  size_t hopFrames_;  // input frames consumed per transform
  size_t hopOutputs_;
  size_t filled_ = 0;
  size_t firstBin_ = 0;  // the passband's bins
  size_t endBin_ = 0;
  float* input_;
  std::complex<float>* spectrum_;
  std::complex<float>* product_;
  std::complex<float>* output_;
  void* forward_;
  void* inverse_;
  std::vector<std::complex<float>> chirpSpectrum_;  // conj of the chirp's, scaled by 1/N
  std::vector<std::complex<float>> weights_;        // with the compensation
  std::array<double, 16> taps_{1.0};
  SweepLobe lobe_;
};

}  // namespace zelvoran::dsp
