// The PPS edges found in pulses as sound cards deliver them: every edge, once, at its middle,
// whatever its rise, height, noise, hum, coupling, band limit or rate; and the pulse's
// leading edge told from its shape.
#include "dsp/pps_edge_finder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "dsp/on_time_edges.h"
#include "dsp/synthetic_pps.h"

namespace zelvoran::dsp {
namespace {

constexpr double kStart = 1000.3;  // UTC of the first frame: the first edge 0.7 s in

struct Found {
  std::vector<double> errors;  // seconds, each on-time edge against its second
  int missed = 0;
  int extra = 0;
};

// `seconds` of the pulse through the finder and the edge chooser, in blocks of 4096.
// `broken` frames carry no number (NaN, then infinity, in turn).
Found FindEdges(const PpsPlan& plan, int rate, double seconds,
                const std::vector<int64_t>& broken = {}) {
  SyntheticPps pps(plan, rate, 11);
  PpsEdgeFinder finder(rate);
  OnTimeEdges onTime(rate, PpsPolarity::Auto);
  const auto total = static_cast<int64_t>(seconds * rate);
  std::vector<float> block(4096);
  std::vector<double> edges;
  for (int64_t done = 0; done < total;) {
    const auto n = static_cast<size_t>(std::min<int64_t>(4096, total - done));
    for (size_t i = 0; i < n; ++i) {
      block[i] = static_cast<float>(pps.Next(kStart + static_cast<double>(done + i) / rate));
    }
    for (size_t b = 0; b < broken.size(); ++b) {
      const int64_t at = broken[b] - done;
      if (at >= 0 && at < static_cast<int64_t>(n)) {
        block[static_cast<size_t>(at)] = b % 2 == 0 ? std::nanf("") : INFINITY;
      }
    }
    done += static_cast<int64_t>(n);
    PpsStep steps[8];
    const size_t found = finder.Scan(block.data(), 1, n, steps, 8);
    for (size_t i = 0; i < found; ++i) {
      PpsStep out[OnTimeEdges::kMostAtOnce];
      const size_t count = onTime.Take(steps[i], out);
      for (size_t k = 0; k < count; ++k) edges.push_back(out[k].frame);
    }
  }
  Found result;
  const int first = static_cast<int>(std::ceil(kStart));
  const int last = static_cast<int>(std::floor(kStart + seconds - 0.05));
  size_t next = 0;
  for (int second = first; second <= last; ++second) {
    const double truth = (second - kStart) * rate;
    while (next < edges.size() && edges[next] < truth - 0.3 * rate) {
      ++result.extra;
      ++next;
    }
    if (next < edges.size() && std::abs(edges[next] - truth) < 0.3 * rate) {
      result.errors.push_back((edges[next] - truth) / rate);
      ++next;
    } else {
      ++result.missed;
    }
  }
  result.extra += static_cast<int>(edges.size() - next);
  return result;
}

struct Condition {
  const char* name;
  PpsPlan plan;
  std::vector<int> rates = {48000};
};

PpsPlan Plan(PpsEdgeShape shape, double edgeSeconds, double height = 0.8, double noise = 0.0005) {
  PpsPlan plan;
  plan.shape = shape;
  plan.edgeSeconds = edgeSeconds;
  plan.height = height;
  plan.noiseRms = noise;  // a card's own floor, -66 dBFS, unless said
  return plan;
}

PpsPlan With(PpsPlan plan, void (*change)(PpsPlan&)) {
  change(plan);
  return plan;
}

const std::vector<int> kRates = {44100, 48000, 96000, 192000};

std::vector<Condition> Conditions() {
  const PpsPlan sharp = Plan(PpsEdgeShape::Sharp, 0);
  return {
      {"sharp", sharp, kRates},
      {"linear rise 100 us", Plan(PpsEdgeShape::Linear, 100e-6)},
      {"linear rise 40 us", Plan(PpsEdgeShape::Linear, 40e-6), {192000}},
      {"linear rise 1 ms", Plan(PpsEdgeShape::Linear, 1e-3), kRates},
      {"RC 100 us", Plan(PpsEdgeShape::Rc, 100e-6)},
      {"RC 1 ms", Plan(PpsEdgeShape::Rc, 1e-3), kRates},
      {"divider with capacitor", Plan(PpsEdgeShape::Divider, 300e-6)},
      {"0.02 of full scale", Plan(PpsEdgeShape::Sharp, 0, 0.02, 0.0001), kRates},
      {"0.05 with a one-sample edge", Plan(PpsEdgeShape::Sharp, 0, 0.05)},
      {"0.18 with a four-sample edge", Plan(PpsEdgeShape::Linear, 80e-6, 0.18)},
      {"noise 0.05 RMS", Plan(PpsEdgeShape::Sharp, 0, 0.8, 0.05), kRates},
      {"noise 0.05 RMS, 20 ms pulse",
       With(Plan(PpsEdgeShape::Sharp, 0, 0.8, 0.05), [](PpsPlan& p) { p.widthSeconds = 0.02; })},
      {"50 Hz hum of 0.1", With(sharp, [](PpsPlan& p) { p.humAmplitude = 0.1; })},
      {"AC coupled at 10 Hz", With(sharp, [](PpsPlan& p) { p.acCouplingHz = 10; })},
      {"AC coupled at 10 Hz, 20 ms pulse", With(sharp,
                                                [](PpsPlan& p) {
                                                  p.acCouplingHz = 10;
                                                  p.widthSeconds = 0.02;
                                                })},
      {"band limit 8 kHz", With(sharp, [](PpsPlan& p) { p.bandLimitHz = 8000; })},
      {"band limit 7 kHz", With(sharp, [](PpsPlan& p) { p.bandLimitHz = 7000; }), {44100}},
      {"band limit 15 kHz", With(sharp, [](PpsPlan& p) { p.bandLimitHz = 15000; }), {96000}},
      {"band limit 30 kHz", With(sharp, [](PpsPlan& p) { p.bandLimitHz = 30000; }), {192000}},
      {"a 20 kHz front end", With(sharp, [](PpsPlan& p) { p.bandLimitHz = 20000; }), {192000}},
      {"inverted", With(sharp, [](PpsPlan& p) { p.inverted = true; }), kRates},
  };
}

TEST(PpsEdgeFinderTest, FindsEveryEdgeOnceAtItsMiddle) {
  for (const Condition& c : Conditions()) {
    for (const int rate : c.rates) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(rate) + " Hz");
      const Found found = FindEdges(c.plan, rate, 8);
      EXPECT_EQ(found.missed, 0);
      EXPECT_EQ(found.extra, 0);
      double sum = 0, worst = 0;
      for (double e : found.errors) {
        sum += e * e;
        worst = std::max(worst, std::abs(e));
      }
      const double rms =
          std::sqrt(sum / static_cast<double>(std::max<size_t>(1, found.errors.size())));
      EXPECT_LT(rms, 3e-6);
      EXPECT_LT(worst, 6e-6);
    }
  }
}

TEST(PpsEdgeFinderTest, ASampleThatIsNoNumberLosesNoEdge) {
  const int rate = 48000;
  const Found found = FindEdges(PpsPlan{}, rate, 8, {rate * 2 + 500, rate * 3 + 20000, rate * 5});
  EXPECT_EQ(found.missed, 0);
  EXPECT_EQ(found.extra, 0);
}

// The steps must not depend on how the card's blocks fall: parts and noise blocks that straddle
// a block or the ring's end, one frame at a time, stereo or mono, all give the same steps, at
// the rates whose parts are summed four at a time (11, 12, 24 and 48 frames) and at one whose
// parts (6 frames) are not.
TEST(PpsEdgeFinderTest, BlocksOfAnySizeGiveTheSameSteps) {
  for (const int rate : {44100, 48000, 96000, 192000, 22050}) {
    SCOPED_TRACE(rate);
    PpsPlan plan;
    plan.noiseRms = 0.01;
    plan.humAmplitude = 0.02;
    plan.shape = PpsEdgeShape::Rc;
    plan.edgeSeconds = 100e-6;
    SyntheticPps pps(plan, rate, 5);
    std::vector<float> stereo(static_cast<size_t>(6 * rate) * 2);
    for (size_t i = 0; i < stereo.size() / 2; ++i) {
      stereo[2 * i + 1] = static_cast<float>(pps.Next(kStart + static_cast<double>(i) / rate));
    }
    const auto stepsOf = [&](const std::vector<size_t>& sizes) {
      PpsEdgeFinder finder(rate);
      std::vector<std::pair<double, double>> steps;
      const size_t total = stereo.size() / 2;
      for (size_t done = 0, k = 0; done < total; ++k) {
        const size_t n = std::min(sizes[k % sizes.size()], total - done);
        PpsStep found[8];
        const size_t count = finder.Scan(stereo.data() + 2 * done + 1, 2, n, found, 8);
        for (size_t i = 0; i < count; ++i) steps.emplace_back(found[i].frame, found[i].height);
        done += n;
      }
      return steps;
    };
    const auto reference = stepsOf({4096});
    EXPECT_EQ(reference.size(), 12u);  // both edges of six pulses
    for (const auto& sizes :
         std::vector<std::vector<size_t>>{{1}, {11, 7, 1023}, {1025, 3, 8191}}) {
      SCOPED_TRACE(sizes.front());
      EXPECT_EQ(stepsOf(sizes), reference);
    }
  }
}

}  // namespace
}  // namespace zelvoran::dsp
