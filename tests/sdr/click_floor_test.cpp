// The click finder's floor after the band gets louder at once, as a retune into a busier band
// or a raised gain makes it: clicks go on being found.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "sdr/click_finder.h"
#include "sdr/random_stream.h"

namespace zelvoran::sdr {
namespace {

TEST(ClickFloor, ClicksAreStillFoundWhenTheBandGetsLouderAtOnce) {
  constexpr double kRate = 240e3;
  constexpr size_t kBlock = 8192;
  constexpr double kLouderAtS = 1.5;
  RandomStream noise(7, 1);
  ClickFinder finder;
  std::vector<Click> clicks;
  IqBlock block;
  block.sampleRate = kRate;
  for (uint64_t first = 0; first < static_cast<uint64_t>(4 * kRate); first += kBlock) {
    block.firstSample = first;
    block.samples.resize(kBlock);
    for (size_t i = 0; i < kBlock; ++i) {
      const double t = static_cast<double>(first + i) / kRate;
      const double sigma = t < kLouderAtS ? 1e-3 : 2e-2;  // 26 dB louder
      double a = 0, b = 0;
      noise.Normals(a, b);
      // A click every quarter second, a few samples wide and far above either band.
      const double fromClick = std::remainder(t, 0.25) * kRate;
      const double click = 0.5 * std::exp(-0.5 * fromClick * fromClick / 2.0);
      block.samples[i] = Iq(static_cast<float>(sigma * a + click), static_cast<float>(sigma * b));
    }
    finder.Scan(block, clicks);
  }
  int after = 0;
  for (const Click& c : clicks) {
    const double t = c.sample / kRate;
    if (t < kLouderAtS + 0.1) continue;
    ++after;
    EXPECT_NEAR(std::remainder(t, 0.25) * kRate, 0, 0.1) << t;
  }
  EXPECT_GE(after, 8);  // of the nine in the louder band
}

}  // namespace
}  // namespace zelvoran::sdr
