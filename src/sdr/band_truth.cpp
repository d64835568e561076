#include "sdr/band_truth.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace zelvoran::sdr {
namespace {

using nlohmann::json;

constexpr double kTraceStepHz = 10e3;

// The true seconds from the first sample at which the recording's sample count reaches `atS`
// nominal seconds: what a retune's place means in UTC.
double TrueSecondsOf(const BandScenario& b, double atS) {
  return std::llround(atS * b.sampleRate) / (b.sampleRate * (1 + b.ppm * 1e-6));
}

struct Span {
  double from;
  double to;
  double centreHz;
};

std::vector<Span> CaptureSpans(const BandScenario& b) {
  std::vector<Span> spans;
  double from = 0;
  double centre = b.centreHz;
  for (const Retune& r : b.retunes) {
    const double at = TrueSecondsOf(b, r.atS);
    spans.push_back({from, at, centre});
    from = at;
    centre = r.centreHz;
  }
  spans.push_back({from, TrueSecondsOf(b, b.seconds), centre});
  return spans;
}

TruthSweep Describe(const BandScenario& b, size_t s, int64_t k, const Span& span, double dialHz) {
  const Sounder& sounder = b.sounders[s];
  const double startOfDay = StartOfDay(b);
  TruthSweep t;
  t.sounder = s;
  t.index = k;
  t.zeroS = static_cast<double>(k) * sounder.periodS + sounder.chirpS;
  t.chirpS = sounder.chirpS;
  t.centreHz = span.centreHz;
  const double half = b.sampleRate / 2;
  t.enterS = t.zeroS + (span.centreHz - half) / sounder.rateHzPerS - startOfDay;
  t.leaveS = t.zeroS + (span.centreHz + half) / sounder.rateHzPerS - startOfDay;
  const double offset = SweepOffsetDb(b, s, k);
  for (size_t m = 0; m < sounder.modes.size(); ++m) {
    const PropagationMode& mode = sounder.modes[m];
    const double delay = mode.DelayAt(dialHz);
    const double passes = t.zeroS + dialHz / sounder.rateHzPerS + delay;
    const double fade = std::max(1e-6, ModeFade(b, s, m, k, passes) * mode.Taper(dialHz));
    TruthModeAtDial at{mode.name, mode.Carries(dialHz), mode.snrDb + offset + 20 * std::log10(fade),
                       delay};
    if (at.carries && at.snrDb > t.snrDb) {
      t.strongest = static_cast<int>(m);
      t.snrDb = at.snrDb;
      t.delayS = at.delayS;
    }
    t.modes.push_back(at);
  }
  const double longest = t.strongest >= 0 ? t.delayS : 0;
  t.crosses = t.enterS >= span.from && t.leaveS + longest <= span.to &&
              sounder.startHz <= span.centreHz - half && sounder.stopHz >= span.centreHz + half;
  return t;
}

json TraceJson(const BandScenario& b, const PropagationMode& mode) {
  double low = b.centreHz, high = b.centreHz;
  for (const Retune& r : b.retunes) {
    low = std::min(low, r.centreHz);
    high = std::max(high, r.centreHz);
  }
  low -= b.sampleRate / 2;
  high += b.sampleRate / 2;
  json trace = json::array();
  for (double f = std::ceil(low / kTraceStepHz) * kTraceStepHz; f <= high; f += kTraceStepHz) {
    if (mode.Carries(f) && mode.Taper(f) > 0) trace.push_back({f, mode.DelayAt(f), mode.snrDb});
  }
  return trace;
}

json SounderJson(const BandScenario& b, const Sounder& s) {
  json modes = json::array();
  for (const PropagationMode& m : s.modes) {
    modes.push_back({{"name", m.name}, {"muf_hz", m.mufHz}, {"trace", TraceJson(b, m)}});
  }
  return {{"name", s.name},        {"period_s", s.periodS},
          {"chirp_s", s.chirpS},   {"rate_hz_s", s.rateHzPerS},
          {"start_hz", s.startHz}, {"stop_hz", s.stopHz},
          {"modes", modes}};
}

json SweepJson(const BandScenario& b, const TruthSweep& t, double dialHz) {
  json modes = json::array();
  for (const TruthModeAtDial& m : t.modes) {
    modes.push_back(
        {{"name", m.name}, {"carries", m.carries}, {"snr_db", m.snrDb}, {"delay_s", m.delayS}});
  }
  const UtcStamp midnight{b.start.Midnight(), 0};
  return {{"sounder", t.sounder},
          {"index", t.index},
          {"zero_s", t.zeroS},
          {"zero_utc", IsoTimeText(midnight.Plus(t.zeroS), 9)},
          {"chirp_s", t.chirpS},
          {"centre_hz", t.centreHz},
          {"dial_hz", dialHz > 0 ? dialHz : t.centreHz},
          {"crosses", t.crosses},
          {"enter_s", t.enterS},
          {"leave_s", t.leaveS},
          {"strongest", t.strongest},
          {"snr_db", t.snrDb},
          {"delay_s", t.delayS},
          {"modes", modes}};
}

}  // namespace

std::vector<TruthSweep> SweepsOf(const BandScenario& b, double dialHz) {
  std::vector<TruthSweep> sweeps;
  const double startOfDay = StartOfDay(b);
  for (const Span& span : CaptureSpans(b)) {
    const double half = b.sampleRate / 2;
    for (size_t s = 0; s < b.sounders.size(); ++s) {
      const Sounder& sounder = b.sounders[s];
      const double low = (span.centreHz - half) / sounder.rateHzPerS;
      const double high = (span.centreHz + half) / sounder.rateHzPerS;
      // Sweeps whose passage of this capture's band overlaps the capture.
      const auto first = static_cast<int64_t>(
          std::floor((startOfDay + span.from - sounder.chirpS - high - 0.1) / sounder.periodS));
      const auto last = static_cast<int64_t>(
          std::ceil((startOfDay + span.to - sounder.chirpS - low) / sounder.periodS));
      for (int64_t k = first; k <= last; ++k) {
        if (!SweepSent(b, s, k)) continue;
        TruthSweep t = Describe(b, s, k, span, dialHz > 0 ? dialHz : span.centreHz);
        if (t.leaveS + 0.1 < span.from || t.enterS > span.to) continue;
        if (span.centreHz + half < sounder.startHz || span.centreHz - half > sounder.stopHz)
          continue;
        sweeps.push_back(std::move(t));
      }
    }
  }
  std::sort(sweeps.begin(), sweeps.end(),
            [](const TruthSweep& a, const TruthSweep& c) { return a.enterS < c.enterS; });
  return sweeps;
}

std::string BandTruthText(const BandScenario& b, double dialHz) {
  json retunes = json::array();
  for (const Retune& r : b.retunes) {
    retunes.push_back(
        {{"at_s", r.atS}, {"true_s", TrueSecondsOf(b, r.atS)}, {"centre_hz", r.centreHz}});
  }
  json recording = {{"start_utc", IsoTimeText(b.start, 9)},
                    {"start_of_day_s", StartOfDay(b)},
                    {"seconds", b.seconds},
                    {"sample_rate", b.sampleRate},
                    {"ppm", b.ppm},
                    {"centre_hz", b.centreHz},
                    {"format", SampleFormatName(b.format)},
                    {"noise_dbfs", b.noiseDbfs},
                    {"pps", b.pps},
                    {"retunes", retunes}};
  json sounders = json::array();
  for (const Sounder& s : b.sounders) sounders.push_back(SounderJson(b, s));
  json sweeps = json::array();
  for (const TruthSweep& t : SweepsOf(b, dialHz)) sweeps.push_back(SweepJson(b, t, dialHz));
  const json doc = {{"recording", recording}, {"sounders", sounders}, {"sweeps", sweeps}};
  return doc.dump() + "\n";
}

}  // namespace zelvoran::sdr
