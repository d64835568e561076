// The channel is some 150 kHz wide and kept as a ring. A sweep is timed in passes: one to find its
// strongest mode near the rough time, then twice more with the reference at that mode's own moment,
// so that the tone sits on bin 0, where any real window's response is even about its peak and the
// estimate carries no bias from the window's shape (the notches, fading over the window).
#include "sdr/dial_timer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sdr/dechirp.h"
#include "sdr/hann_tone.h"

namespace zelvoran::sdr {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kLeastChannelRate = 150e3;
constexpr double kWindowSeconds = 0.87;  // about: a power of two of channel samples
constexpr double kPassMarginHz = 3e3;    // beyond the window's sweep and the reach
constexpr double kNotchHz = 3e3;         // either side of a carrier: its programme
constexpr float kBlankOver = 10;         // a channel sample's power over the median: a click
constexpr int64_t kBlankReach = 8;       // channel samples either side: the channel's ringing
constexpr double kStandsOut = 20;        // a mode's peak over the mean noise of a bin
constexpr double kNoiseSpanHz = 10e3;    // either side of bin 0, where the noise is taken
constexpr double kNoiseBandwidth = 3000;
constexpr int64_t kNeighbourBins = 8;  // modes this near are estimated together
constexpr int kRefinements = 2;
size_t WindowFor(double channelRate) {
  return size_t{1} << static_cast<int>(std::lround(std::log2(kWindowSeconds * channelRate)));
}

double PassFor(const DialTimerSetup& s, size_t n, double channelRate) {
  const double windowSweep = s.rateHzPerS * static_cast<double>(n) / channelRate;
  return windowSweep / 2 + s.rateHzPerS * 20e-3 + kPassMarginHz;
}

Iq* FftBuffer(size_t n) {
  return static_cast<Iq*>(fftwf_malloc(sizeof(Iq) * n));
}

size_t IndexOf(int64_t bin, size_t n) {
  const auto size = static_cast<int64_t>(n);
  return static_cast<size_t>(((bin % size) + size) % size);
}

}  // namespace

DialTimer::DialTimer(const DialTimerSetup& setup)
    : setup_(setup),
      factor_(NarrowChannel::FactorFor(setup.sampleRate, kLeastChannelRate)),
      channelRate_(setup.sampleRate / static_cast<double>(factor_)),
      n_(WindowFor(channelRate_)),
      channel_(setup.sampleRate, kLeastChannelRate, PassFor(setup, n_, channelRate_)),
      ring_(static_cast<size_t>(std::ceil(setup.keptSeconds * channelRate_)) + n_),
      buffer_(FftBuffer(n_), fftwf_free),
      spectrum_(FftBuffer(n_), fftwf_free),
      window_(n_) {
  auto* buffer = reinterpret_cast<fftwf_complex*>(buffer_.get());
  auto* spectrum = reinterpret_cast<fftwf_complex*>(spectrum_.get());
  const int n = static_cast<int>(n_);
  forward_ = fftwf_plan_dft_1d(n, buffer, spectrum, FFTW_FORWARD, FFTW_ESTIMATE);
  backward_ = fftwf_plan_dft_1d(n, spectrum, buffer, FFTW_BACKWARD, FFTW_ESTIMATE);
  for (size_t i = 0; i < n_; ++i) {
    window_[i] = static_cast<float>(
        0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / static_cast<double>(n_)));
  }
}

DialTimer::~DialTimer() {
  fftwf_destroy_plan(forward_);
  fftwf_destroy_plan(backward_);
}

void DialTimer::Restart(double dialHz) {
  dialHz_ = dialHz;
  started_ = false;
  outputs_ = 0;
}

void DialTimer::Take(const IqBlock& block) {
  if (!started_) {
    started_ = true;
    centreHz_ = block.centreHz;
    channel_.Restart(dialHz_ - centreHz_);
  }
  channel_.Take(block, [this](Iq y, uint64_t sample) {
    if (outputs_ == 0) first_ = sample;
    ring_[outputs_ % ring_.size()] = y;
    ++outputs_;
  });
}

std::optional<DialPass> DialTimer::Time(double roughSeconds, double reachSeconds,
                                        const std::vector<double>& carriersHz,
                                        const SampleClock& clock) {
  double at = roughSeconds;
  double reachHz = setup_.rateHzPerS * reachSeconds;
  std::optional<Peak> peak;
  for (int pass = 0; pass <= kRefinements; ++pass) {
    double binHz = 0;
    if (!Window(at, carriersHz, clock, binHz)) return std::nullopt;
    peak = Strongest(0, reachHz, binHz, pass > 0);
    if (!peak) return std::nullopt;
    at -= peak->tone / setup_.rateHzPerS;
    reachHz = 4 * binHz;  // the same mode from now on
  }
  return DialPass{at, 10 * std::log10(peak->power)};
}

// The window of channel samples nearest to being centred on `atSeconds`, notched, dechirped
// with the reference at the dial at `atSeconds` (a sweep there is a tone of 0 Hz), through the
// Hann window, into `spectrum_`; `binHz` its bins.
bool DialTimer::Window(double atSeconds, const std::vector<double>& carriersHz,
                       const SampleClock& clock, double& binHz) {
  const double source = clock.SampleAt(atSeconds);
  const double output = (source - static_cast<double>(first_)) / static_cast<double>(factor_);
  const auto first = static_cast<int64_t>(std::llround(output)) - static_cast<int64_t>(n_ / 2);
  const auto kept = static_cast<int64_t>(ring_.size());
  const auto made = static_cast<int64_t>(outputs_);
  if (made == 0 || first < 0 || first < made - kept || first + static_cast<int64_t>(n_) > made)
    return false;
  for (size_t i = 0; i < n_; ++i) {
    buffer_[i] = ring_[static_cast<size_t>(first + static_cast<int64_t>(i)) % ring_.size()];
  }
  const auto sampleOf = [this](int64_t m) {
    return static_cast<double>(first_) + static_cast<double>(m) * static_cast<double>(factor_);
  };
  Blank();
  const double firstSeconds = clock.SecondsOf(sampleOf(first));
  const double lastSeconds = clock.SecondsOf(sampleOf(first + static_cast<int64_t>(n_) - 1));
  const double step = (lastSeconds - firstSeconds) / static_cast<double>(n_ - 1);
  binHz = 1 / (step * static_cast<double>(n_));
  Notch(carriersHz, binHz);
  // The channel's middle is a bin of the band's sample rate, as the clock has it: taken at the
  // nominal rate it would be off by the sample clock's error (1 Hz at 50 kHz from the centre and
  // 20 ppm, 10 us of sweep).
  const double trueRate = static_cast<double>(factor_) / step;
  const double middleHz = centreHz_ + static_cast<double>(channel_.MiddleBin()) * trueRate /
                                          static_cast<double>(channel_.BinsPerRate());
  const DechirpSpan span{firstSeconds, step, middleHz, setup_.rateHzPerS,
                         atSeconds - dialHz_ / setup_.rateHzPerS};
  Dechirp(span, buffer_.get(), n_, buffer_.get());
  for (size_t i = 0; i < n_; ++i) buffer_[i] *= window_[i];
  fftwf_execute(forward_);
  return true;
}

// PPS clicks and impulses out: each puts its power into every bin of the dechirped window.
void DialTimer::Blank() {
  noise_.resize(n_);
  for (size_t i = 0; i < n_; ++i) noise_[i] = std::norm(buffer_[i]);
  auto mid = noise_.begin() + static_cast<std::ptrdiff_t>(n_ / 2);
  std::nth_element(noise_.begin(), mid, noise_.end());
  const float level = kBlankOver * *mid;
  const auto n = static_cast<int64_t>(n_);
  int64_t until = -1;
  for (int64_t i = 0; i < n; ++i) {
    const int64_t ahead = i + kBlankReach;
    if (ahead < n && std::norm(buffer_[static_cast<size_t>(ahead)]) > level)
      until = ahead + kBlankReach;
    if (i <= until) buffer_[static_cast<size_t>(i)] = 0;
  }
}

// Each carrier in the channel and its programme out, in the channel's own spectrum: before the
// dechirp a carrier is steady, after it a chirp across every mode of the sweep.
void DialTimer::Notch(const std::vector<double>& carriersHz, double binHz) {
  const double edge = 0.5 * channelRate_;
  bool any = false;
  for (double hz : carriersHz) any |= std::abs(hz - dialHz_) < edge + kNotchHz;
  if (!any) return;
  fftwf_execute(forward_);
  for (double hz : carriersHz) {
    const double offset = hz - dialHz_;
    if (std::abs(offset) >= edge + kNotchHz) continue;
    const auto from = static_cast<int64_t>(std::floor((offset - kNotchHz) / binHz));
    const auto to = static_cast<int64_t>(std::ceil((offset + kNotchHz) / binHz));
    for (int64_t b = from; b <= to; ++b) spectrum_[IndexOf(b, n_)] = 0;
  }
  fftwf_execute(backward_);
  const float scale = 1.f / static_cast<float>(n_);
  for (size_t i = 0; i < n_; ++i) buffer_[i] *= scale;
}

double DialTimer::NoisePerBin(double binHz) {
  const auto span = static_cast<int64_t>(kNoiseSpanHz / binHz);
  noise_.clear();
  for (int64_t b = -span; b <= span; b += 3) noise_.push_back(std::norm(spectrum_[IndexOf(b, n_)]));
  if (noise_.empty()) return 1e-30;
  auto mid = noise_.begin() + static_cast<std::ptrdiff_t>(noise_.size() / 2);
  std::nth_element(noise_.begin(), mid, noise_.end());
  return std::max(1e-30, static_cast<double>(*mid) / std::numbers::ln2);
}

// The strongest tone within `reachHz` of `nearToneHz` (or, `nearest`, the one nearest it), fitted
// together with the modes beside it.
std::optional<DialTimer::Peak> DialTimer::Strongest(double nearToneHz, double reachHz, double binHz,
                                                    bool nearest) {
  const double noise = NoisePerBin(binHz);
  const auto centre = static_cast<int64_t>(std::llround(nearToneHz / binHz));
  const auto reach = static_cast<int64_t>(std::ceil(reachHz / binHz));
  const auto power = [this](int64_t b) { return std::norm(spectrum_[IndexOf(b, n_)]); };
  const Iq* x = spectrum_.get();
  std::vector<HannTone> tones;
  for (int64_t b = centre - reach - kNeighbourBins; b <= centre + reach + kNeighbourBins; ++b) {
    const float p = power(b);
    if (p < kStandsOut * noise || p < power(b - 1) || p <= power(b + 1)) continue;
    tones.push_back(
        HannPeak(x[IndexOf(b - 1, n_)], x[IndexOf(b, n_)], x[IndexOf(b + 1, n_)], b, n_));
  }
  int chosen = -1;
  for (size_t i = 0; i < tones.size(); ++i) {
    const double away = std::abs(tones[i].bin - static_cast<double>(centre));
    if (away > static_cast<double>(reach)) continue;
    if (chosen < 0) {
      chosen = static_cast<int>(i);
      continue;
    }
    const HannTone& best = tones[static_cast<size_t>(chosen)];
    const bool better = nearest ? away < std::abs(best.bin - static_cast<double>(centre))
                                : std::norm(tones[i].amplitude) > std::norm(best.amplitude);
    if (better) chosen = static_cast<int>(i);
  }
  if (chosen < 0) return std::nullopt;
  std::vector<HannTone> group;
  const double middle = tones[static_cast<size_t>(chosen)].bin;
  for (const HannTone& t : tones) {
    if (std::abs(t.bin - middle) <= kNeighbourBins) group.push_back(t);
  }
  std::rotate(group.begin(),
              std::find_if(group.begin(), group.end(),
                           [middle](const HannTone& t) { return t.bin == middle; }),
              group.end());
  ResolveHannTones(x, n_, group);
  const double noisePerSample = noise / (3.0 * static_cast<double>(n_) / 8);
  const double snr =
      std::norm(group.front().amplitude) / (noisePerSample * kNoiseBandwidth / channelRate_);
  return Peak{group.front().bin * binHz, snr};
}

}  // namespace zelvoran::sdr
