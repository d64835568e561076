// The built-in band is a listener's 40 m band on a spring afternoon: a near sounder heard by
// ground wave, E and F2, a far one by one and two hops with the F2 maximum inside the band,
// and the broadcasters above 7.2 MHz.
#include "sdr/band_scenario.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

#include "platform/small_file.h"
#include "sdr/random_stream.h"

namespace zelvoran::sdr {
namespace {

using nlohmann::json;

// A sweep at the default 100 kHz/s crosses this stretch in 0.2 s, so a mode fades out at its MUF
// instead of stopping dead.
constexpr double kTaperHz = 20e3;

// Takes milliseconds and MHz and stores seconds and Hz. The values go into PropagationMode by
// position, so their order here must match its fields: two doubles swapped would still compile.
PropagationMode Mode(const char* name, double delayMs, double curveMs, double mufMHz, double snrDb,
                     double dopplerHz, double fadeHz, double fadeDepth) {
  return {name, delayMs * 1e-3, curveMs * 1e-3, mufMHz * 1e6, snrDb, dopplerHz, fadeHz, fadeDepth};
}

// Near (about 200 km), middle (about 1000 km) and far (about 2500 km) paths, strengths
// relative to the sounder's own.
std::vector<PropagationMode> NearPath(double snr) {
  return {Mode("ground", 0.67, 0, 0, snr - 8, 0, 0, 0),
          Mode("E", 0.98, 0.04, 7.6, snr - 4, 0.05, 0.07, 0.3),
          Mode("1F2o", 2.05, 0.25, 9.4, snr, 0.2, 0.11, 0.5),
          Mode("1F2x", 2.18, 0.25, 10.1, snr - 3, 0.25, 0.13, 0.5)};
}

std::vector<PropagationMode> MiddlePath(double snr) {
  // At the default 2.4 Msps around 7.2 MHz the band spans 6.0 to 8.4 MHz, so E, 1F2o and 2F2o end
  // inside it, while 1F2x at 8.7 MHz runs past its top.
  return {Mode("E", 3.45, 0.05, 6.9, snr - 6, 0.1, 0.09, 0.4),
          Mode("1F2o", 3.9, 0.3, 8.0, snr, 0.3, 0.12, 0.5),
          Mode("1F2x", 4.0, 0.3, 8.7, snr - 3, 0.35, 0.15, 0.5),
          Mode("2F2o", 4.9, 0.35, 6.6, snr - 7, 0.4, 0.2, 0.6)};
}

std::vector<PropagationMode> FarPath(double snr) {
  return {Mode("1F2o", 8.6, 0.25, 12.5, snr, 0.5, 0.1, 0.5),
          Mode("1F2x", 8.7, 0.25, 13.2, snr - 4, 0.55, 0.12, 0.5),
          Mode("2F2o", 9.6, 0.3, 7.9, snr - 5, 0.7, 0.18, 0.6)};
}

// Rate, start, stop and heard keep the struct's defaults: 100 kHz/s from 2 to 30 MHz, with every
// sweep sent.
Sounder MakeSounder(const char* name, double period, double chirp, double spread,
                    std::vector<PropagationMode> modes) {
  Sounder s;
  s.name = name;
  s.periodS = period;
  s.chirpS = chirp;
  s.snrSpreadDb = spread;
  s.modes = std::move(modes);
  return s;
}

// A missing key counts as success and leaves `value` alone, so callers load the default first and
// then call this. Only a value of the wrong type fails, and the message quotes it.
template <typename T>
bool Take(const json& object, const char* key, T& value, std::string& error) {
  const auto it = object.find(key);
  if (it == object.end()) return true;
  try {
    value = it->get<T>();
  } catch (const json::exception&) {
    error = std::string(key) + " has the wrong type: " + it->dump();
    return false;
  }
  return true;
}

// The fields held in other units are turned into the file's units first, so a key left out gives
// back what `m` already had.
bool ReadMode(const json& j, PropagationMode& m, std::string& error) {
  double delayMs = m.delayS * 1e3, curveMs = m.curveS * 1e3, mufMHz = m.mufHz / 1e6;
  if (!Take(j, "name", m.name, error) || !Take(j, "delay_ms", delayMs, error) ||
      !Take(j, "curve_ms", curveMs, error) || !Take(j, "muf_mhz", mufMHz, error) ||
      !Take(j, "snr_db", m.snrDb, error) || !Take(j, "doppler_hz", m.dopplerHz, error) ||
      !Take(j, "fade_hz", m.fadeHz, error) || !Take(j, "fade_depth", m.fadeDepth, error)) {
    return false;
  }
  m.delayS = delayMs * 1e-3;
  m.curveS = curveMs * 1e-3;
  m.mufHz = mufMHz * 1e6;
  // A MUF of 0 passes because it means no maximum. A depth above 1 would let ModeFade's factor go
  // below zero.
  if (m.delayS < 0 || m.mufHz < 0 || m.fadeDepth < 0 || m.fadeDepth > 1) {
    error = "mode " + m.name + ": delay, MUF and fade depth must not be negative (depth up to 1)";
    return false;
  }
  return true;
}

bool ReadSounder(const json& j, Sounder& s, std::string& error) {
  double startMHz = s.startHz / 1e6, stopMHz = s.stopHz / 1e6;
  if (!Take(j, "name", s.name, error) || !Take(j, "period_s", s.periodS, error) ||
      !Take(j, "chirp_s", s.chirpS, error) || !Take(j, "rate_hz_s", s.rateHzPerS, error) ||
      !Take(j, "start_mhz", startMHz, error) || !Take(j, "stop_mhz", stopMHz, error) ||
      !Take(j, "snr_spread_db", s.snrSpreadDb, error) || !Take(j, "heard", s.heard, error)) {
    return false;
  }
  s.startHz = startMHz * 1e6;
  s.stopHz = stopMHz * 1e6;
  // The negated comparisons refuse NaN as well. A chirp equal to the period is refused because it
  // would be the next sweep's chirp 0: with a period of 300 s, 299.9 is the same sweep and 300 is
  // not.
  if (!(s.periodS > 0) || s.chirpS < 0 || s.chirpS >= s.periodS || !(s.rateHzPerS > 0) ||
      !(s.stopHz > s.startHz)) {
    error = "sounder " + s.name + ": needs 0 <= chirp < period, a rate above 0 and start < stop";
    return false;
  }
  const auto modes = j.find("modes");
  if (modes == j.end()) return true;
  // A given list replaces the modes as a whole; without the key the sounder keeps those it came
  // with, which is none for the fresh one ParseBandScenario passes in.
  s.modes.clear();
  for (const json& m : *modes) {
    PropagationMode mode;
    if (!ReadMode(m, mode, error)) return false;
    s.modes.push_back(mode);
  }
  return true;
}

// Writes straight into `b`, so after a failure it may be half changed; ParseBandScenario then
// drops it.
bool ReadReceiver(const json& j, BandScenario& b, std::string& error) {
  std::string start, format;
  double centreMHz = b.centreHz / 1e6;
  if (!Take(j, "start", start, error) || !Take(j, "seconds", b.seconds, error) ||
      !Take(j, "sample_rate", b.sampleRate, error) || !Take(j, "centre_mhz", centreMHz, error) ||
      !Take(j, "ppm", b.ppm, error) || !Take(j, "host_error_s", b.hostErrorS, error) ||
      !Take(j, "format", format, error) || !Take(j, "seed", b.seed, error) ||
      !Take(j, "noise_dbfs", b.noiseDbfs, error) || !Take(j, "pps", b.pps, error) ||
      !Take(j, "pps_db", b.ppsDb, error) || !Take(j, "impulses_per_s", b.impulsesPerS, error) ||
      !Take(j, "impulse_min_db", b.impulseMinDb, error) ||
      !Take(j, "impulse_max_db", b.impulseMaxDb, error)) {
    return false;
  }
  b.centreHz = centreMHz * 1e6;
  // Empty text stands for a key left out, and the start already in `b` stays. The format below
  // works the same way.
  if (!start.empty()) {
    const auto stamp = ParseIsoTime(start);
    if (!stamp) {
      error = "start " + start + " is not an ISO 8601 UTC time";
      return false;
    }
    b.start = *stamp;
  }
  if (!format.empty()) {
    const auto f = ParseSampleFormat(format);
    if (!f) {
      error = "format " + format + " is not cf32_le, ci16_le or cu8";
      return false;
    }
    b.format = *f;
  }
  if (!(b.seconds > 0) || !(b.sampleRate > 0) || std::abs(b.ppm) >= 1000) {
    error = "seconds and sample_rate must be above 0, ppm within +-1000";
    return false;
  }
  return true;
}

}  // namespace

// Example: the near 1F2o mode (2.05 ms, curve 0.25 ms, MUF 9.4 MHz) at 7.2 MHz has a ratio of
// 0.766, which gives 1.556 - 1 = 0.556 of the curve, so about 2.19 ms.
double PropagationMode::DelayAt(double hz) const {
  if (mufHz <= 0) return delayS;
  // The cap keeps the root above zero at and beyond the MUF, where the formula would divide by
  // zero or give NaN. The climb therefore ends at about 69.7 times the curve.
  const double r = std::min(hz / mufHz, 0.9999);
  return delayS + curveS * (1 / std::sqrt(1 - r * r) - 1);
}

bool PropagationMode::Carries(double hz) const {
  return mufHz <= 0 || hz < mufHz;
}

// A raised cosine that meets both flat parts without a step: 1 at 20 kHz below the MUF, 0.5 at 10
// kHz, 0 at the MUF. The test for no MUF must come first, or a ground wave would count as above
// its maximum and vanish.
double PropagationMode::Taper(double hz) const {
  if (mufHz <= 0 || hz <= mufHz - kTaperHz) return 1;
  if (hz >= mufHz) return 0;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * (mufHz - hz) / kTaperHz);
}

// The last retune not later than `atS` wins, which is right only because the list is in order of
// time. A retune counts from its own second on.
double BandScenario::CentreAt(double atS) const {
  double centre = centreHz;
  for (const Retune& r : retunes) {
    if (r.atS <= atS) centre = r.centreHz;
  }
  return centre;
}

BandScenario DefaultBandScenario() {
  BandScenario b;
  b.start = *ParseIsoTime("2026-03-20T14:00:00Z");
  b.ppm = 20;
  b.hostErrorS = 0.0032;
  b.impulsesPerS = 3;
  b.carriers = {{7.205e6, 45, 0.6}, {7.22e6, 38, 0.5},  {7.245e6, 50, 0.7}, {7.26e6, 30, 0.5},
                {7.29e6, 42, 0.6},  {7.325e6, 35, 0.5}, {7.35e6, 47, 0.6},  {7.39e6, 33, 0.4},
                {7.42e6, 40, 0.5},  {6.07e6, 36, 0.5},  {6.155e6, 31, 0.5}, {7.0742e6, 12, 0}};
  // A sounder's place in this list is part of the key for its random draws, so inserting or
  // reordering one changes the sweeps of those that move.
  b.sounders = {MakeSounder("near", 300, 12.345678, 2, NearPath(8)),
                MakeSounder("middle", 300, 177.777, 3, MiddlePath(2)),
                MakeSounder("far", 450, 64.2, 3, FarPath(-4)),
                MakeSounder("weak", 600, 320.5, 2, FarPath(-12))};
  return b;
}

// All draws come from one stream in a fixed order: period, chirp, strength, path. Changing that
// order changes the band for every seed, while a larger count only adds sounders after the same
// first ones. They are appended, so the sounders already there keep their indices and draws.
void AddRandomSounders(BandScenario& scenario, int count) {
  static constexpr double kPeriods[] = {300, 450, 480, 600, 720, 900, 1800};
  RandomStream random(scenario.seed, 0x50u);
  for (int i = 0; i < count; ++i) {
    const double period = kPeriods[random.Below(std::size(kPeriods))];
    // Cut down to whole microseconds; rounding up could carry a chirp near the end onto the period
    // itself.
    const double chirp = std::floor(random.Uniform() * period * 1e6) / 1e6;
    const double snr = -16 + 30 * random.Uniform();
    const uint64_t path = random.Below(3);
    auto modes = path == 0 ? NearPath(snr) : path == 1 ? MiddlePath(snr) : FarPath(snr);
    const std::string name = "random" + std::to_string(i + 1);
    // With a spread of 0, SweepOffsetDb gives 0 dB for every sweep of these sounders.
    scenario.sounders.push_back(MakeSounder(name.c_str(), period, chirp, 0, std::move(modes)));
  }
}

std::optional<BandScenario> ReadBandScenario(const std::string& path, std::string& error) {
  constexpr size_t kMostScenarioBytes = 16 << 20;
  const SmallFile file = ReadSmallFile(path, kMostScenarioBytes);
  if (!file.found || !file.problem.empty()) {
    error = file.found ? file.problem : path + ": no such file";
    return std::nullopt;
  }
  auto scenario = ParseBandScenario(file.bytes, error);
  // The parser doesn't know the file's name, so the path is put before its message here.
  if (!scenario) error = path + ": " + error;
  return scenario;
}

std::optional<BandScenario> ParseBandScenario(const std::string& text, std::string& error) {
  // With exceptions turned off, broken JSON comes back as a discarded value, which the next test
  // catches.
  const json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = "not a JSON object";
    return std::nullopt;
  }
  BandScenario b = DefaultBandScenario();
  if (!ReadReceiver(doc, b, error)) return std::nullopt;
  if (const auto it = doc.find("retunes"); it != doc.end()) {
    for (const json& r : *it) {
      double atS = 0, mhz = 0;
      if (!Take(r, "at_s", atS, error) || !Take(r, "centre_mhz", mhz, error)) return std::nullopt;
      // Equal times are refused too, so CentreAt never has to choose between two retunes at one
      // second.
      if (!b.retunes.empty() && atS <= b.retunes.back().atS) {
        error = "retunes must be in order of time";
        return std::nullopt;
      }
      b.retunes.push_back({atS, mhz * 1e6});
    }
  }
  if (const auto it = doc.find("carriers"); it != doc.end()) {
    // The list replaces the built-in carriers, so an empty one gives a band without any.
    b.carriers.clear();
    for (const json& c : *it) {
      Carrier carrier;
      double mhz = 0;
      if (!Take(c, "mhz", mhz, error) || !Take(c, "snr_db", carrier.snrDb, error) ||
          !Take(c, "am_depth", carrier.amDepth, error)) {
        return std::nullopt;
      }
      carrier.hz = mhz * 1e6;
      b.carriers.push_back(carrier);
    }
  }
  if (const auto it = doc.find("sounders"); it != doc.end()) {
    b.sounders.clear();
    for (const json& s : *it) {
      // Starts from the struct's defaults, not from a built-in sounder, so keys left out here
      // don't take the built-in band's values.
      Sounder sounder;
      if (!ReadSounder(s, sounder, error)) return std::nullopt;
      b.sounders.push_back(sounder);
    }
  }
  int randomSounders = 0;
  if (!Take(doc, "random_sounders", randomSounders, error)) return std::nullopt;
  // Must come after the seed and the sounders are read: it draws from the one and appends to the
  // other.
  AddRandomSounders(b, randomSounders);
  return b;
}

}  // namespace zelvoran::sdr

namespace zelvoran::sdr {
namespace {

// Builds a fresh stream on each call, so a sweep's values don't depend on who asks or in what
// order. Adding 2^23 puts sweeps from -8388608 to 8388607 into the low 24 bits, below the
// sounder's number: sounder 1, sweep -1 adds 0x17fffff.
RandomStream SweepDraws(const BandScenario& scenario, size_t sounder, int64_t sweep) {
  return RandomStream(scenario.seed, 0x5700000000ull + (static_cast<uint64_t>(sounder) << 24) +
                                         static_cast<uint64_t>(sweep + (int64_t{1} << 23)));
}

}  // namespace

bool SweepSent(const BandScenario& scenario, size_t sounder, int64_t sweep) {
  RandomStream draws = SweepDraws(scenario, sounder, sweep);
  return draws.Uniform() < scenario.sounders[sounder].heard;
}

double SweepOffsetDb(const BandScenario& scenario, size_t sounder, int64_t sweep) {
  RandomStream draws = SweepDraws(scenario, sounder, sweep);
  // The first value decided in SweepSent whether the sweep is sent. Using it again would tie
  // strength to that choice: with `heard` at 0.2, every sweep sent would come in at least 0.6 of
  // the spread weaker.
  draws.Next();
  return scenario.sounders[sounder].snrSpreadDb * (2 * draws.Uniform() - 1);
}

namespace {

// The sweep takes the low 16 bits, the mode the next four and the sounder those above, so modes 0
// to 15 stay within their own sounder's keys. Sweeps 65536 apart share their draws.
RandomStream ModeDraws(const BandScenario& scenario, size_t sounder, size_t mode, int64_t sweep) {
  return RandomStream(scenario.seed, 0x6d00000000ull + (static_cast<uint64_t>(sounder) << 20) +
                                         (static_cast<uint64_t>(mode) << 16) +
                                         static_cast<uint64_t>(sweep & 0xffff));
}

}  // namespace

double ModePhase(const BandScenario& scenario, size_t sounder, size_t mode, int64_t sweep) {
  return 2 * std::numbers::pi * ModeDraws(scenario, sounder, mode, sweep).Uniform();
}

// Skips the value ModePhase uses, so fading and carrier phase are independent. The factor swings
// around 1: a depth of 0.5 gives 0.5 to 1.5. Both indices must exist, as neither is checked.
double ModeFade(const BandScenario& scenario, size_t sounder, size_t mode, int64_t sweep,
                double atSeconds) {
  RandomStream draws = ModeDraws(scenario, sounder, mode, sweep);
  draws.Next();
  const double phase = 2 * std::numbers::pi * draws.Uniform();
  const PropagationMode& m = scenario.sounders[sounder].modes[mode];
  return 1 + m.fadeDepth * std::sin(2 * std::numbers::pi * m.fadeHz * atSeconds + phase);
}

// The built-in start at 14:00 gives 50400 s. This puts recording time on the same scale as the
// sweeps' times and ModeFade's `atSeconds`.
double StartOfDay(const BandScenario& scenario) {
  return static_cast<double>(scenario.start.seconds - scenario.start.Midnight()) +
         scenario.start.fraction;
}

}  // namespace zelvoran::sdr
