// The matched filter at any rate a card or a recording may have: each transform moves on, and
// a sweep comes out at the output sample that stands for its moment.
#include "dsp/chirp_correlator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zelvoran::dsp {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The output sample at which the strongest response stands, for a sweep that leaves 0 Hz at
// output sample `at` (input frame at * rate / 8000).
size_t PeakOf(int rate, double at) {
  ChirpCorrelator correlator(rate);
  const double start = at * rate / ChirpCorrelator::kOutputRate;
  // Silence after the sweep until the filter has given the outputs that stand for it.
  const size_t total = static_cast<size_t>(start) + correlator.Room() + static_cast<size_t>(rate);
  std::vector<float> input(total);
  for (size_t n = 0; n < total; ++n) {
    const double u = (static_cast<double>(n) - start) / rate;
    if (u > 0.002 && u < 0.033) input[n] = static_cast<float>(0.1 * std::cos(kPi * 1e5 * u * u));
  }
  size_t best = 0;
  float bestPower = 0;
  size_t outputs = 0;
  for (size_t done = 0; done < total;) {
    const size_t take = std::min(correlator.Room(), total - done);
    correlator.Push(input.data() + done, take);
    done += take;
    if (const std::complex<float>* z = correlator.Correlate()) {
      for (size_t i = 0; i < correlator.HopOutputs(); ++i, ++outputs) {
        if (std::norm(z[i]) > bestPower) {
          bestPower = std::norm(z[i]);
          best = outputs;
        }
      }
    }
  }
  return best;
}

TEST(ChirpCorrelatorTest, EveryRateMovesOnAndTimesTheSweep) {
  const int rates[] = {8000,  8001,  11025, 22050,  44100,  44101,
                       48000, 48001, 96000, 192000, 383999, 384000};
  for (const int rate : rates) {
    SCOPED_TRACE(rate);
    const ChirpCorrelator correlator(rate);
    ASSERT_GT(correlator.HopOutputs(), 0u);
    ASSERT_LT(correlator.Room(), size_t{2 * 384000} + 1);
    EXPECT_EQ(PeakOf(rate, 3000.25), 3000u);
  }
}

}  // namespace
}  // namespace zelvoran::dsp
