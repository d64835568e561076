// Tones through a Hann window: one placed to a thousandth of a bin wherever it falls between
// bins, and two whose main lobes overlap resolved together where each alone is pulled aside.
#include "sdr/hann_tone.h"

#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace zelvoran::sdr {
namespace {

constexpr size_t kN = 1024;
constexpr double kTwoPi = 2 * std::numbers::pi;

std::vector<Iq> Spectrum(const std::vector<HannTone>& tones) {
  std::vector<Iq> x(kN), spectrum(kN);
  for (size_t i = 0; i < kN; ++i) {
    std::complex<double> sum = 0;
    for (const HannTone& t : tones) {
      sum += t.amplitude * std::polar(1.0, kTwoPi * t.bin * static_cast<double>(i) / kN);
    }
    x[i] = Iq(sum * (0.5 - 0.5 * std::cos(kTwoPi * static_cast<double>(i) / kN)));
  }
  fftwf_plan plan = fftwf_plan_dft_1d(
      static_cast<int>(kN), reinterpret_cast<fftwf_complex*>(x.data()),
      reinterpret_cast<fftwf_complex*>(spectrum.data()), FFTW_FORWARD, FFTW_ESTIMATE);
  fftwf_execute(plan);
  fftwf_destroy_plan(plan);
  return spectrum;
}

TEST(HannTone, ALoneToneIsPlacedWhereverItFallsBetweenBins) {
  for (double bin : {100.0, 100.13, 99.62, 100.5, -37.3, 511.7}) {
    const std::complex<double> amplitude = std::polar(0.3, 1.1);
    const std::vector<Iq> x = Spectrum({{bin, amplitude}});
    const auto k = static_cast<int64_t>(std::llround(bin));
    const auto at = [&x](int64_t b) {
      return std::complex<double>(x[static_cast<size_t>((b + kN) % kN)]);
    };
    const HannTone tone = HannPeak(at(k - 1), at(k), at(k + 1), k, kN);
    const double expected = bin >= kN / 2.0 ? bin - kN : bin;
    EXPECT_NEAR(tone.bin, expected, 1e-3) << bin;
    EXPECT_NEAR(std::abs(tone.amplitude - amplitude), 0, 1e-3) << bin;
  }
}

TEST(HannTone, TwoTonesInOneAnothersMainLobeAreResolvedTogether) {
  for (double phase : {0.0, 1.6, 3.1, 4.7}) {
    const HannTone strong{200.3, std::polar(1.0, 0.0)};
    const HannTone weak{202.5, std::polar(0.8, phase)};  // 2 dB down, 2.2 bins on
    const std::vector<Iq> x = Spectrum({strong, weak});
    std::vector<HannTone> tones = {{200, 1}, {203, 1}};
    const HannTone alone = HannPeak(x[199], x[200], x[201], 200, kN);
    ResolveHannTones(x.data(), kN, tones);
    EXPECT_GT(std::abs(alone.bin - strong.bin), 0.01) << phase;
    EXPECT_NEAR(tones[0].bin, strong.bin, 2e-3) << phase;
    EXPECT_NEAR(tones[1].bin, weak.bin, 2e-3) << phase;
    EXPECT_NEAR(std::abs(tones[1].amplitude), 0.8, 0.01) << phase;
  }
}

}  // namespace
}  // namespace zelvoran::sdr
