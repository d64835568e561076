// The matched filter at any rate a card or a recording may have: each transform moves on, and
// a sweep comes out at the output sample that stands for its moment.
#include "dsp/chirp_correlator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/baseband_window.h"

namespace zelvoran::dsp {
namespace {

constexpr double kPi = 3.14159265358979323846;

// The output for a sweep that leaves 0 Hz at output sample `at` (input frame at * rate / 8000).
std::vector<std::complex<float>> OutputFor(ChirpCorrelator& correlator, int rate, double at) {
  const double start = at * rate / ChirpCorrelator::kOutputRate;
  // Silence after the sweep until the filter has given the outputs that stand for it.
  const size_t total = static_cast<size_t>(start) + correlator.Room() + static_cast<size_t>(rate);
  std::vector<float> input(total);
  for (size_t n = 0; n < total; ++n) {
    const double u = (static_cast<double>(n) - start) / rate;
    if (u > 0.002 && u < 0.033) input[n] = static_cast<float>(0.1 * std::cos(kPi * 1e5 * u * u));
  }
  std::vector<std::complex<float>> output;
  for (size_t done = 0; done < total;) {
    const size_t take = std::min(correlator.Room(), total - done);
    correlator.Push(input.data() + done, take);
    done += take;
    if (const std::complex<float>* z = correlator.Correlate()) {
      output.insert(output.end(), z, z + correlator.HopOutputs());
    }
  }
  return output;
}

// The output sample at which the strongest response stands.
size_t PeakOf(int rate, double at) {
  ChirpCorrelator correlator(rate);
  const std::vector<std::complex<float>> output = OutputFor(correlator, rate, at);
  size_t best = 0;
  for (size_t i = 0; i < output.size(); ++i) {
    if (std::norm(output[i]) > std::norm(output[best])) best = i;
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

// The lobe the modes of a sweep are told apart with is the filter's output for a lone sweep,
// with the compensation the receiver sent: within a hundredth of the peak over 10 samples
// either side of it.
TEST(ChirpCorrelatorTest, TheLobeIsTheOutputForALoneSweep) {
  std::array<double, 16> echo{};
  echo[0] = 1;
  echo[3] = -0.6;  // an echo 3 samples later: a lobe of two peaks
  for (const int rate : {8000, 44101, 48000}) {
    for (const bool compensated : {false, true}) {
      SCOPED_TRACE(testing::Message() << rate << (compensated ? " compensated" : ""));
      ChirpCorrelator correlator(rate);
      if (compensated) correlator.SetCompensation(echo);
      const std::vector<std::complex<float>> output = OutputFor(correlator, rate, 3000.3);
      size_t peak = 0;
      for (size_t i = 0; i < output.size(); ++i) {
        if (std::norm(output[i]) > std::norm(output[peak])) peak = i;
      }
      BasebandWindow window;
      for (int i = -BasebandWindow::kSpan; i <= BasebandWindow::kSpan; ++i) {
        window[i] = std::complex<double>(output[peak + static_cast<size_t>(i)]) *
                    std::polar(1.0, -2 * kPi * SweepLobe::kCentreHz * i / 8000);
      }
      const double top = window.PeakWithin(-1, 1);
      const std::complex<double> amplitude = window.At(top);
      std::array<std::complex<double>, 21> lobe{};
      correlator.Lobe().Shifted(top, -10, lobe.size(), lobe.data());
      for (int i = -10; i <= 10; ++i) {
        EXPECT_LT(std::abs(window[i] - amplitude * lobe[static_cast<size_t>(i + 10)]),
                  0.01 * std::abs(amplitude))
            << "sample " << i;
      }
    }
  }
}

}  // namespace
}  // namespace zelvoran::dsp
