// The reference is the sweep delayed by half the longest delay, so the echoes from 0 to that
// delay beat from +rate*max/2 to -rate*max/2: a band about 0 Hz that a symmetric low-pass keeps.
// A spectrum zero-padded to the delay step gives each delay bin its own FFT bin.
#include "sdr/ionogram_builder.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>

#include "sdr/dechirp.h"

namespace zelvoran::sdr {
namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
// Blocks this near a window still feed the decimator, so its filter is full when the window opens.
constexpr double kLeadS = 0.05;

size_t DecimationOf(const IonogramSetup& s) {
  const double beatBand = s.rateHzPerS * s.maxDelayS;
  return std::max<size_t>(1, static_cast<size_t>(std::floor(s.sampleRate / (2 * beatBand))));
}

double Wrap(double x) {
  return x - std::floor(x);
}

// Hann: its sidelobes fall fast, so a strong mode does not hide a weak one a few bins away.
std::vector<float> HannWindow(size_t n) {
  std::vector<float> w(n);
  for (size_t i = 0; i < n; ++i) {
    const double x = (static_cast<double>(i) + 0.5) / static_cast<double>(n);
    w[i] = static_cast<float>(0.5 - 0.5 * std::cos(kTwoPi * x));
  }
  return w;
}

float Median(std::vector<float> v) {
  const auto middle = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), middle, v.end());
  return *middle;
}

}  // namespace

std::string IonogramSetupProblem(const IonogramSetup& s) {
  const double beatBand = s.rateHzPerS * s.maxDelayS;
  // Two bins' worth, so that one whole bin of the grid fits wherever the band is tuned.
  const double needed = std::max(2 * beatBand, (2 * s.spanHz + beatBand) / s.bandUse);
  if (s.sampleRate >= needed) return {};
  char text[160];
  std::snprintf(text, sizeof text,
                "ionograms of %g kHz/s sweeps to %g ms need at least %.0f samples per second, not "
                "%.0f",
                s.rateHzPerS / 1e3, s.maxDelayS * 1e3, std::ceil(needed), s.sampleRate);
  return text;
}

struct IonogramBuilder::Fft {
  explicit Fft(size_t size)
      : n(size),
        in(static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * size))),
        out(static_cast<fftwf_complex*>(fftwf_malloc(sizeof(fftwf_complex) * size))),
        plan(fftwf_plan_dft_1d(static_cast<int>(size), in, out, FFTW_FORWARD, FFTW_ESTIMATE)) {}
  ~Fft() {
    fftwf_destroy_plan(plan);
    fftwf_free(in);
    fftwf_free(out);
  }
  Fft(const Fft&) = delete;
  Fft& operator=(const Fft&) = delete;

  size_t n;
  fftwf_complex* in;
  fftwf_complex* out;
  fftwf_plan plan;
};

IonogramBuilder::IonogramBuilder(const IonogramSetup& setup, SweepSeconds secondsAfterZero)
    : setup_(setup),
      secondsAfterZero_(std::move(secondsAfterZero)),
      decimator_(setup.sampleRate, DecimationOf(setup), setup.rateHzPerS * setup.maxDelayS / 2),
      outputRate_(setup.sampleRate / static_cast<double>(DecimationOf(setup))),
      windowSamples_(
          static_cast<size_t>(std::floor(setup.spanHz / setup.rateHzPerS * outputRate_))) {
  const double windowS = static_cast<double>(windowSamples_) / outputRate_;
  const double wanted = std::min(setup.delayStepS, 1 / (windowS * setup.rateHzPerS));
  const size_t fftSize = static_cast<size_t>(std::ceil(outputRate_ / (setup.rateHzPerS * wanted)));
  fft_ = std::make_unique<Fft>(fftSize);
  delayStepS_ = outputRate_ / (static_cast<double>(fftSize) * setup.rateHzPerS);
  delayBins_ = static_cast<size_t>(std::lround(setup.maxDelayS / delayStepS_));
  epochBin_ = delayBins_ / 2;
  epochS_ = static_cast<double>(epochBin_) * delayStepS_;
}

IonogramBuilder::~IonogramBuilder() = default;

double IonogramBuilder::WindowStart(int64_t window) const {
  return static_cast<double>(window) * setup_.spanHz / setup_.rateHzPerS;
}

bool IonogramBuilder::Relevant(const IqBlock& block, double firstS, double lastS) const {
  const double half = setup_.bandUse * setup_.sampleRate / 2;
  const double low = block.centreHz - half + setup_.rateHzPerS * setup_.maxDelayS;
  const double high = block.centreHz + half;
  return lastS >= low / setup_.rateHzPerS - kLeadS && firstS <= high / setup_.rateHzPerS + kLeadS;
}

void IonogramBuilder::Restart(uint64_t at) {
  decimator_.Reset();
  windowBeat_.clear();
  origin_ = at;
  following_ = true;
  const double half = setup_.bandUse * setup_.sampleRate / 2;
  // A window's echoes, up to the longest delay, must all be inside the band.
  const double low = centreHz_ - half + setup_.rateHzPerS * setup_.maxDelayS;
  lowWindow_ = static_cast<int64_t>(std::ceil(low / setup_.spanHz));
  highWindow_ = static_cast<int64_t>(std::floor((centreHz_ + half) / setup_.spanHz)) - 1;
}

void IonogramBuilder::Take(const IqBlock& block) {
  const size_t n = block.samples.size();
  if (n == 0) return;
  const double first = static_cast<double>(block.firstSample);
  const double firstS = secondsAfterZero_(first);
  const double lastS = secondsAfterZero_(first + static_cast<double>(n - 1));
  const double half = setup_.bandUse * setup_.sampleRate / 2;
  passed_ = firstS > (block.centreHz + half) / setup_.rateHzPerS + setup_.maxDelayS;
  if (!Relevant(block, firstS, lastS)) {
    following_ = false;
    return;
  }
  if (!following_ || block.centreHz != centreHz_ || block.firstSample != expected_) {
    centreHz_ = block.centreHz;
    Restart(block.firstSample);
  }
  expected_ = block.firstSample + n;

  const double step = n > 1 ? (lastS - firstS) / static_cast<double>(n - 1) : 1 / setup_.sampleRate;
  const DechirpSpan span{firstS, step, block.centreHz, setup_.rateHzPerS, epochS_};
  dechirped_.resize(n);
  Dechirp(span, block.samples.data(), n, dechirped_.data());
  // Dechirp starts its reference's phase at 0 on every block; the sweep's own phase runs on.
  const double u = firstS - epochS_;
  const double turns = Wrap(setup_.rateHzPerS * u * u / 2) - Wrap(block.centreHz * u);
  const Iq carry(static_cast<float>(std::cos(kTwoPi * turns)),
                 static_cast<float>(-std::sin(kTwoPi * turns)));
  for (Iq& x : dechirped_) x *= carry;

  decimator_.Take(dechirped_.data(), n, [&](Iq beat, size_t index) {
    const uint64_t sample = origin_ + index;
    const double seconds = firstS + (static_cast<double>(sample) - first) * step;
    TakeBeat(beat, seconds, sample - (decimator_.Length() - 1) / 2);
  });
}

void IonogramBuilder::TakeBeat(Iq beat, double seconds, uint64_t filterFirst) {
  const auto window = static_cast<int64_t>(std::floor(seconds * setup_.rateHzPerS / setup_.spanHz));
  if (window != window_) {
    CloseWindow();
    window_ = window;
    windowFirst_ = filterFirst;
  }
  if (window >= lowWindow_ && window <= highWindow_) windowBeat_.push_back(beat);
}

void IonogramBuilder::CloseWindow() {
  // A window cut short by a retune, a gap or the end of the input would be a different
  // measurement: it is left out.
  if (windowBeat_.size() + 1 >= windowSamples_) {
    const size_t count = std::min(windowBeat_.size(), fft_->n);
    const std::vector<float> taper = HannWindow(count);
    for (size_t i = 0; i < fft_->n; ++i) {
      const Iq x = i < count ? windowBeat_[i] * taper[i] : Iq{};
      fft_->in[i][0] = x.real();
      fft_->in[i][1] = x.imag();
    }
    fftwf_execute(fft_->plan);
    Column column;
    column.firstSample = windowFirst_;
    column.power.resize(delayBins_);
    for (size_t d = 0; d < delayBins_; ++d) {
      // Delay bin d beats at (epochBin - d) FFT bins.
      const size_t bin = (epochBin_ + fft_->n - d) % fft_->n;
      const float re = fft_->out[bin][0], im = fft_->out[bin][1];
      column.power[d] = re * re + im * im;
    }
    columns_[window_] = std::move(column);
  }
  windowBeat_.clear();
}

Ionogram IonogramBuilder::Finish() {
  CloseWindow();
  Ionogram ionogram;
  if (columns_.empty()) return ionogram;
  for (size_t d = 0; d < delayBins_; ++d) {
    ionogram.delayS.push_back(static_cast<double>(d) * delayStepS_);
  }
  ionogram.firstSample = columns_.begin()->second.firstSample;
  for (const auto& [window, column] : columns_) {
    ionogram.frequencyHz.push_back((static_cast<double>(window) + 0.5) * setup_.spanHz);
    const float noise = std::max(Median(column.power), std::numeric_limits<float>::min());
    for (float p : column.power) {
      ionogram.powerDb.push_back(10 * std::log10(std::max(p, noise * 1e-6f) / noise));
    }
  }
  return ionogram;
}

}  // namespace zelvoran::sdr
