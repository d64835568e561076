// The window is a power of two near a quarter second (4.6 Hz bins at 2.4 Msps: 46 us of delay),
// rectangular: the most of a crossing's power in one bin, for finding the sweep; its time is
// not taken from these bins.
#include "sdr/band_sweep_finder.h"

#include "sdr/carrier_map.h"
#include "sdr/carrier_notch.h"
#include "sdr/dial_timer.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zelvoran::sdr {
namespace {

constexpr double kWindowSeconds = 0.25;
constexpr float kHot = 8;                // times the mean noise of a bin: by chance 1 in 3000
constexpr float kSumCap = 100;           // a window's share of a bin's sum at most
constexpr uint16_t kLeastCount = 8;      // hot windows, in runs of two, in one crossing
constexpr double kLongestDelay = 20e-3;  // seconds between the modes of one sweep
constexpr double kNoiseBandwidth = 3000;
constexpr size_t kNoiseStride = 64;       // bins between those the noise is taken from
constexpr double kUsableShare = 0.94;     // of the band inside the tuner's filter
constexpr double kCarrierMarginHz = 3e3;  // either side of a carrier's path: its programme
constexpr double kLoudPath = 1.5;         // times the noise: a path left standing over it
constexpr int64_t kPathStride = 8;        // bins between those a path's level is taken from

size_t WindowFor(double rate) {
  size_t n = 1;
  while (static_cast<double>(n * 2) <= kWindowSeconds * rate) n *= 2;
  return n;
}

struct FftwFree {
  void operator()(void* p) const { fftwf_free(p); }
};

}  // namespace

struct BandSweepFinder::Engine {
  Engine(const BandSweepSetup& setup, SweepSink sweeps, WindowSink windows);
  ~Engine() { fftwf_destroy_plan(plan); }

  void Take(const IqBlock& block, const SampleClock& clock);
  void Learn(const IqBlock& block);
  void Gather(const Iq* x, size_t count, uint64_t first, const SampleClock& clock);
  void Restart();
  void Analyse(const SampleClock& clock);
  double NoisePerBin();
  void MarkCarrierPaths();
  void SetLoudPathsAside(double noise);
  void Accumulate(float noise);
  double DialOffset() const;
  int64_t BinOf(double toneHz) const;
  double ToneOf(double bin) const;
  void Finalise(int64_t from, int64_t to);
  void Evaluate(int64_t from, int64_t to, const SampleClock& clock);
  void Report(size_t bin, const SampleClock& clock);
  size_t Wrap(int64_t bin) const { return static_cast<size_t>(((bin % n) + n) % n); }

  BandSweepSetup setup;
  SweepSink sweeps;
  WindowSink windows;
  const int64_t n;
  std::unique_ptr<Iq, FftwFree> in;
  std::unique_ptr<Iq, FftwFree> out;
  fftwf_plan plan;
  std::vector<Iq> raw;  // the window being gathered
  size_t filled = 0;
  uint64_t windowFirst = 0;
  double centre = std::nan("");

  // The window just analysed.
  DechirpSpan span{};
  double fs = 0;  // true sample rate
  double binHz = 0;
  double middle = 0;
  bool started = false;
  double previousMiddle = 0;
  int64_t previousLow = 0;  // the lower end of the bins whose crossing ended last window
  int64_t pendingFrom = 0, pendingTo = 0;
  int64_t reach = 0;  // bins of kLongestDelay

  std::vector<float> power;
  CarrierMap carriers;
  // A piece of the band as it came, every window, for the carriers' map.
  std::vector<Iq> piece;
  size_t pieceFilled = 0;
  size_t untilPiece = 0;
  std::vector<double> offsetsHz;  // the carriers', from the centre
  CarrierNotch notch;
  std::vector<uint8_t> onPath;                     // on a carrier's path this window
  std::vector<std::pair<int64_t, int64_t>> paths;  // each carrier's, from and to (bins)
  std::vector<float> pathSample;
  std::vector<uint8_t> aside;  // on a path that stands over the noise this window
  std::vector<uint8_t> hot, wasHot;
  std::vector<uint8_t> running;  // hot in this window and (itself or beside) the one before
  std::vector<float> noiseSample;
  // The crossing in progress, and the one before (final) for each bin.
  std::vector<uint16_t> count, finalCount;
  std::vector<float> sum, finalSum;
  DialTimer dial;
  std::vector<double> carriersHz;
};

BandSweepFinder::Engine::Engine(const BandSweepSetup& s, SweepSink sink, WindowSink windowSink)
    : setup(s),
      sweeps(std::move(sink)),
      windows(std::move(windowSink)),
      n(static_cast<int64_t>(WindowFor(s.sampleRate))),
      in(static_cast<Iq*>(fftwf_malloc(sizeof(Iq) * static_cast<size_t>(n)))),
      out(static_cast<Iq*>(fftwf_malloc(sizeof(Iq) * static_cast<size_t>(n)))),
      carriers(s.sampleRate),
      notch(s.sampleRate),
      dial({s.sampleRate, s.rateHzPerS,
            s.sampleRate / s.rateHzPerS + 4 * static_cast<double>(n) / s.sampleRate + 1}) {
  plan =
      fftwf_plan_dft_1d(static_cast<int>(n), reinterpret_cast<fftwf_complex*>(in.get()),
                        reinterpret_cast<fftwf_complex*>(out.get()), FFTW_FORWARD, FFTW_ESTIMATE);
  const auto size = static_cast<size_t>(n);
  raw.resize(size);
  piece.resize(CarrierMap::kPiece);
  power.resize(size);
  hot.resize(size);
  wasHot.resize(size);
  aside.resize(size);
  onPath.resize(size);
  running.resize(size);
  noiseSample.reserve(size / kNoiseStride + 1);
  for (auto* v : {&count, &finalCount}) v->resize(size);
  for (auto* v : {&sum, &finalSum}) v->resize(size);
}

// A retune: the crossings in progress were of another band.
void BandSweepFinder::Engine::Restart() {
  filled = 0;
  started = false;
  for (auto* v : {&count, &finalCount}) std::fill(v->begin(), v->end(), 0);
  for (auto* v : {&sum, &finalSum}) std::fill(v->begin(), v->end(), 0.f);
  std::fill(wasHot.begin(), wasHot.end(), 0);
  carriers.Restart();
  pieceFilled = 0;
  untilPiece = 0;
  notch.Restart();
  notch.Set({});
  dial.Restart(centre + DialOffset());
}

// Where the sweeps are timed, from the centre: the dial, or the centre when the dial is not in
// the band.
double BandSweepFinder::Engine::DialOffset() const {
  const double dialOffset = setup.dialHz - centre;
  const bool inBand = std::abs(dialOffset) < kUsableShare * setup.sampleRate / 2;
  return setup.dialHz <= 0 || !inBand ? 0 : dialOffset;
}

void BandSweepFinder::Engine::Take(const IqBlock& block, const SampleClock& clock) {
  if (block.centreHz != centre) {
    centre = block.centreHz;
    Restart();
  }
  dial.Take(block);
  Learn(block);
  notch.Take(block, [this, &clock](const Iq* x, size_t count, uint64_t first) {
    Gather(x, count, first, clock);
  });
}

// The carriers are learnt from the band as it came, a piece a window, and taken out from then on.
void BandSweepFinder::Engine::Learn(const IqBlock& block) {
  if (raw.size() < CarrierMap::kPiece) return;
  for (size_t done = 0; done < block.samples.size();) {
    const size_t left = block.samples.size() - done;
    if (pieceFilled == 0 && untilPiece > 0) {
      const size_t skip = std::min(untilPiece, left);
      untilPiece -= skip;
      done += skip;
      continue;
    }
    const size_t take = std::min(left, piece.size() - pieceFilled);
    std::copy_n(block.samples.begin() + static_cast<std::ptrdiff_t>(done), take,
                piece.begin() + static_cast<std::ptrdiff_t>(pieceFilled));
    pieceFilled += take;
    done += take;
    if (pieceFilled < piece.size()) continue;
    carriers.Take(piece.data());
    pieceFilled = 0;
    untilPiece = raw.size() - piece.size();
    offsetsHz.clear();
    for (const CarrierMap::Carrier& carrier : carriers.Carriers()) {
      offsetsHz.push_back(carrier.share * setup.sampleRate);
    }
    notch.Set(offsetsHz);
  }
}

void BandSweepFinder::Engine::Gather(const Iq* x, size_t count, uint64_t first,
                                     const SampleClock& clock) {
  for (size_t done = 0; done < count;) {
    if (filled == 0) windowFirst = first + done;
    const size_t take = std::min(count - done, raw.size() - filled);
    std::copy_n(x + done, take, raw.begin() + static_cast<std::ptrdiff_t>(filled));
    filled += take;
    done += take;
    if (filled == raw.size()) {
      Analyse(clock);
      filled = 0;
    }
  }
}

int64_t BandSweepFinder::Engine::BinOf(double toneHz) const {
  return static_cast<int64_t>(std::ceil(toneHz / binHz));
}

double BandSweepFinder::Engine::ToneOf(double bin) const {
  const double b = bin >= static_cast<double>(n) / 2 ? bin - static_cast<double>(n) : bin;
  return b * binHz;
}

// The median of bins off the carriers' paths, every few: a sweep's tone takes one bin, and a
// notched carrier's path holds less noise than the rest. A band all paths has its median taken
// over all.
double BandSweepFinder::Engine::NoisePerBin() {
  noiseSample.clear();
  for (size_t b = 0; b < power.size(); b += kNoiseStride) {
    if (!onPath[b]) noiseSample.push_back(power[b]);
  }
  if (noiseSample.size() < power.size() / kNoiseStride / 8) {
    noiseSample.clear();
    for (size_t b = 0; b < power.size(); b += kNoiseStride) noiseSample.push_back(power[b]);
  }
  auto mid = noiseSample.begin() + static_cast<std::ptrdiff_t>(noiseSample.size() / 2);
  std::nth_element(noiseSample.begin(), mid, noiseSample.end());
  return std::max(1e-30, static_cast<double>(*mid) / std::numbers::ln2);
}

void BandSweepFinder::Engine::Analyse(const SampleClock& clock) {
  const double first = clock.SecondsOf(static_cast<double>(windowFirst));
  const double last = clock.SecondsOf(static_cast<double>(windowFirst) + static_cast<double>(n));
  const double step = (last - first) / static_cast<double>(n);
  fs = 1 / step;
  binHz = fs / static_cast<double>(n);
  middle = 0.5 * (first + last);
  const double period = fs / setup.rateHzPerS;  // a bin's crossing
  if (!started) {
    span.epochSeconds = middle;
    previousMiddle = middle;
    previousLow = BinOf(fs / 2 + centre - setup.rateHzPerS * (middle - span.epochSeconds));
    pendingFrom = pendingTo = previousLow;
    started = true;
  }
  // A whole crossing later every bin stands where it stood: the epoch moves by crossings, so
  // no phase grows with the hours.
  while (middle - span.epochSeconds > period) {
    span.epochSeconds += period;
    previousLow += n;
    pendingFrom += n;
    pendingTo += n;
  }
  span = {first, step, centre, setup.rateHzPerS, span.epochSeconds};
  reach = static_cast<int64_t>(std::ceil(kLongestDelay * setup.rateHzPerS / binHz));

  MarkCarrierPaths();
  Dechirp(span, raw.data(), raw.size(), in.get());
  fftwf_execute(plan);
  const Iq* x = out.get();
  for (int64_t b = 0; b < n; ++b) power[static_cast<size_t>(b)] = std::norm(x[b]);
  const float noise = static_cast<float>(NoisePerBin());
  SetLoudPathsAside(noise);

  // The bins whose crossing ended since the last window: their tones put their sweeps past the
  // band's upper edge now.
  const int64_t low = BinOf(fs / 2 + centre - setup.rateHzPerS * (middle - span.epochSeconds));
  Finalise(low, previousLow);
  Evaluate(pendingFrom, pendingTo, clock);
  pendingFrom = low;
  pendingTo = previousLow;
  previousLow = low;
  previousMiddle = middle;

  Accumulate(noise);
  if (windows) {
    windows({x, static_cast<size_t>(n), binHz, fs, span, middle, windowFirst, noise});
  }
}

// Each carrier's path through the dechirped spectrum in this window, with its programme: a
// carrier spreads over rate * window hertz there.
void BandSweepFinder::Engine::MarkCarrierPaths() {
  std::fill(onPath.begin(), onPath.end(), 0);
  paths.clear();
  const double last = span.firstSeconds + static_cast<double>(n) * span.stepSeconds;
  for (const CarrierMap::Carrier& carrier : carriers.Carriers()) {
    const double tone = carrier.share * fs + centre;
    int64_t from = BinOf(tone - setup.rateHzPerS * (last - span.epochSeconds) - kCarrierMarginHz);
    int64_t to =
        BinOf(tone - setup.rateHzPerS * (span.firstSeconds - span.epochSeconds) + kCarrierMarginHz);
    const int64_t turns = (from % n + n) % n - from;
    from += turns;
    to = std::min(from + n, to + turns);
    paths.emplace_back(from, to);
  }
  // A carrier and its programme's tones beside it make one path.
  std::sort(paths.begin(), paths.end());
  size_t kept = 0;
  for (const auto& path : paths) {
    if (kept > 0 && path.first <= paths[kept - 1].second) {
      paths[kept - 1].second = std::max(paths[kept - 1].second, path.second);
    } else {
      paths[kept++] = path;
    }
  }
  paths.resize(kept);
  for (const auto& [from, to] : paths) {
    for (int64_t i = from; i < to; ++i) onPath[Wrap(i)] = 1;
  }
}

// The notch has taken the carriers out; a path is set aside only where what is left of its
// carrier still stands over the noise (by the median of every few of its bins, which a sweep's
// one bin does not move), since a sweep passing near the carrier is set aside with it. Judged by
// what the window shows, not by the carrier's strength: the same carrier leaves more or less at
// another rate.
void BandSweepFinder::Engine::SetLoudPathsAside(double noise) {
  std::fill(aside.begin(), aside.end(), 0);
  for (const auto& [from, to] : paths) {
    pathSample.clear();
    for (int64_t i = from; i < to; i += kPathStride) pathSample.push_back(power[Wrap(i)]);
    if (pathSample.empty()) continue;
    auto mid = pathSample.begin() + static_cast<std::ptrdiff_t>(pathSample.size() / 2);
    std::nth_element(pathSample.begin(), mid, pathSample.end());
    if (*mid / std::numbers::ln2 <= kLoudPath * noise) continue;
    for (int64_t i = from; i < to; ++i) aside[Wrap(i)] = 1;
  }
}

void BandSweepFinder::Engine::Accumulate(float noise) {
  const float hotPower = kHot * noise;
  for (size_t b = 0; b < power.size(); ++b) hot[b] = power[b] > hotPower && !aside[b];
  const size_t last = power.size() - 1;
  for (size_t b = 0; b < power.size(); ++b) {
    running[b] = 0;
    if (!hot[b]) continue;
    running[b] = wasHot[b] || wasHot[b == 0 ? last : b - 1] || wasHot[b == last ? 0 : b + 1];
    if (running[b] && count[b] < UINT16_MAX) ++count[b];
    sum[b] += std::min(power[b] / noise, kSumCap);
  }
  std::swap(hot, wasHot);
}

void BandSweepFinder::Engine::Finalise(int64_t from, int64_t to) {
  for (int64_t i = from; i < to; ++i) {
    const size_t b = Wrap(i);
    finalCount[b] = count[b];
    finalSum[b] = sum[b];
    count[b] = 0;
    sum[b] = 0;
  }
}

void BandSweepFinder::Engine::Evaluate(int64_t from, int64_t to, const SampleClock& clock) {
  for (int64_t i = from; i < to; ++i) {
    const size_t b = Wrap(i);
    if (finalCount[b] < kLeastCount) continue;
    bool leads = true;
    for (int64_t j = i - reach; j <= i + reach && leads; ++j) {
      const size_t c = Wrap(j);
      leads = c == b || finalSum[c] < finalSum[b] || (finalSum[c] == finalSum[b] && j > i);
    }
    if (leads) Report(b, clock);
  }
}

void BandSweepFinder::Engine::Report(size_t bin, const SampleClock& clock) {
  const double toDial = (centre + DialOffset()) / setup.rateHzPerS;
  // Its crossing ended a window or two ago: in the middle of it the sweep was mid-band. That puts
  // it at the dial to within a bin, and its strongest mode there within the modes' spread.
  const double rough = toDial + ToneToZero(span, ToneOf(static_cast<double>(bin)), fs,
                                           middle - fs / setup.rateHzPerS / 2);
  carriersHz.clear();
  for (const CarrierMap::Carrier& carrier : carriers.Carriers()) {
    carriersHz.push_back(carrier.share * fs + centre);
  }
  const std::optional<DialPass> pass = dial.Time(rough, kLongestDelay, carriersHz, clock);
  BandSweep sweep{};
  sweep.rateHzPerS = setup.rateHzPerS;
  sweep.timedAtDial = pass.has_value();
  if (pass) {
    sweep.atDialSeconds = pass->atDialSeconds;
    sweep.snrDb = pass->snrDb;
  } else {
    sweep.atDialSeconds = rough;
    const double mean = finalSum[bin] / std::max<double>(1, finalCount[bin]);
    sweep.snrDb = 10 * std::log10(std::max(1e-3, (mean - 1) * binHz / kNoiseBandwidth));
  }
  sweep.zeroSeconds = sweep.atDialSeconds - toDial;
  sweep.sample =
      static_cast<uint64_t>(std::max(0.0, std::round(clock.SampleAt(sweep.atDialSeconds))));
  sweeps(sweep);
}

BandSweepFinder::BandSweepFinder(const BandSweepSetup& setup, SweepSink sweeps, WindowSink windows)
    : engine_(std::make_unique<Engine>(setup, std::move(sweeps), std::move(windows))) {}

BandSweepFinder::~BandSweepFinder() = default;

void BandSweepFinder::Take(const IqBlock& block, const SampleClock& clock) {
  engine_->Take(block, clock);
}

size_t BandSweepFinder::WindowSamples() const {
  return static_cast<size_t>(engine_->n);
}

double BandSweepFinder::Latency() const {
  const double window = static_cast<double>(engine_->n) / engine_->setup.sampleRate;
  return engine_->setup.sampleRate / engine_->setup.rateHzPerS + 3 * window;
}

}  // namespace zelvoran::sdr
