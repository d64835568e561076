// Lightning strokes are band-limited noise with a sharp start that decays by 20 dB over the
// stroke; the strokes of one crash follow each other within a tenth of a second, each weaker.
#include "dsp/receiver_conditions.h"

#include <algorithm>
#include <cmath>

#include "dsp/seeded_uniform.h"

namespace zelvoran::dsp {
namespace {

constexpr double kShortestStroke = 0.0003;
constexpr double kLongestStroke = 0.05;
constexpr double kBurstRamp = 0.005;  // raised-cosine edges of a burst
constexpr double kEnvelopeSeconds = 0.005;
constexpr double kAttackSeconds = 0.001;

// Keys of the draws: one stream per kind of event.
constexpr uint64_t kCrashKey = 0xC4A5'0000'0000'0000ull;
constexpr uint64_t kBurstKey = 0xB025'0000'0000'0000ull;
constexpr uint64_t kHoldKey = 0xA6C0'0000'0000'0000ull;

double Draw(uint64_t kind, uint32_t seed, uint64_t n, uint64_t field) {
  return SeededUniform(kind ^ (uint64_t{seed} << 32) ^ (n << 4) ^ field);
}

double Between(double low, double high, double u) {
  return low + (high - low) * u;
}

double Amplitude(double db) {
  return std::pow(10.0, db / 20);
}

}  // namespace

std::vector<NoiseEvent> CrashesOf(const CrashPlan& plan, double begin, double seconds,
                                  uint32_t seed) {
  std::vector<NoiseEvent> strokes;
  if (plan.perMinute <= 0) return strokes;
  const double meanGap = 60 / plan.perMinute;
  double t = begin;
  for (uint64_t n = 0;; ++n) {
    // Exponential gaps: the crashes of a storm come at random.
    t += -meanGap * std::log(1 - Draw(kCrashKey, seed, n, 0));
    if (t >= begin + seconds) break;
    const auto count = 1 + static_cast<int>(Draw(kCrashKey, seed, n, 1) * 3);
    double at = t;
    double db = Between(plan.lowDb, plan.highDb, Draw(kCrashKey, seed, n, 2));
    for (int s = 0; s < count; ++s) {
      const double u = Draw(kCrashKey, seed, n, 3 + static_cast<uint64_t>(s));
      const double length = kShortestStroke * std::pow(kLongestStroke / kShortestStroke, u);
      strokes.push_back({at, length, Amplitude(db), true});
      at += length + Between(0.01, 0.06, Draw(kCrashKey, seed, n, 8 + static_cast<uint64_t>(s)));
      db -= Between(0, 10, Draw(kCrashKey, seed, n, 12 + static_cast<uint64_t>(s)));
    }
  }
  std::sort(strokes.begin(), strokes.end(),
            [](const NoiseEvent& a, const NoiseEvent& b) { return a.start < b.start; });
  return strokes;
}

std::vector<NoiseEvent> BurstsBefore(const BurstPlan& plan, const std::vector<double>& sweepTimes,
                                     uint32_t seed) {
  std::vector<NoiseEvent> bursts;
  for (size_t i = 0; i < sweepTimes.size(); ++i) {
    const auto n = static_cast<uint64_t>(i);
    if (Draw(kBurstKey, seed, n, 0) >= plan.share) continue;
    const double length =
        Between(plan.shortestSeconds, plan.longestSeconds, Draw(kBurstKey, seed, n, 1));
    const double gap =
        Between(plan.nearestSeconds, plan.farthestSeconds, Draw(kBurstKey, seed, n, 2));
    const double db = Between(plan.lowDb, plan.highDb, Draw(kBurstKey, seed, n, 3));
    bursts.push_back({sweepTimes[i] - gap - length, length, Amplitude(db), false});
  }
  std::sort(bursts.begin(), bursts.end(),
            [](const NoiseEvent& a, const NoiseEvent& b) { return a.start < b.start; });
  return bursts;
}

NoiseEvents::NoiseEvents(std::vector<NoiseEvent> events) : events_(std::move(events)) {}

double NoiseEvents::AmplitudeAt(double t) {
  while (first_ < events_.size() && events_[first_].start + events_[first_].seconds < t) ++first_;
  double sum = 0;
  for (size_t i = first_; i < events_.size() && events_[i].start <= t; ++i) {
    const NoiseEvent& e = events_[i];
    const double u = t - e.start;
    if (u > e.seconds) continue;
    if (e.decays) {
      // 20 dB down at the stroke's end.
      sum += e.amplitude * std::exp(-2.302585 * u / e.seconds);
    } else {
      const double edge = std::min({1.0, u / kBurstRamp, (e.seconds - u) / kBurstRamp});
      sum += e.amplitude * (0.5 - 0.5 * std::cos(3.14159265358979323846 * edge));
    }
  }
  return sum;
}

ReceiverAgc::ReceiverAgc(const AgcPlan& plan, int rate, double noiseRms, uint32_t seed)
    : plan_(plan),
      on_(plan.on),
      knee_(noiseRms * Amplitude(plan.kneeDb)),
      envelopeDecay_(std::exp(-1.0 / (kEnvelopeSeconds * rate))),
      attack_(1 - std::exp(-1.0 / (kAttackSeconds * rate))),
      releaseDb_(plan.releaseDbPerSecond / rate),
      rate_(rate),
      seed_(seed) {}

double ReceiverAgc::DrawHold() {
  const double u = Draw(kHoldKey, seed_, events_++, 0);
  return Between(plan_.shortestHoldSeconds, plan_.longestHoldSeconds, u) * rate_;
}

double ReceiverAgc::Apply(double x) {
  if (!on_) return x;
  envelope_ = std::max(std::abs(x), envelope_ * envelopeDecay_);
  const double wantedDb = envelope_ > knee_ ? 20 * std::log10(knee_ / envelope_) : 0;
  if (wantedDb < gainDb_) {
    // A loud signal from a quiet one: a new hold time.
    if (holdLeft_ == 0 && gainDb_ == 0) hold_ = static_cast<int64_t>(std::llround(DrawHold()));
    gainDb_ += (wantedDb - gainDb_) * attack_;
    holdLeft_ = hold_;
  } else if (holdLeft_ > 0) {
    --holdLeft_;
  } else {
    gainDb_ = std::min(0.0, gainDb_ + releaseDb_);
  }
  return gainDb_ == 0 ? x : x * std::pow(10.0, gainDb_ / 20);
}

}  // namespace zelvoran::dsp
