// Carriers out, everything else through: a carrier's bins and its programme are taken out by
// 40 dB and more, a tone a few kilohertz on and a click pass as they came, in time.
#include "sdr/carrier_notch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace zelvoran::sdr {
namespace {

constexpr double kRate = 240e3;

// The notch's output of `seconds` of a carrier at 31.2 kHz (with a programme 1.3 kHz either side)
// and a tone at 37.5 kHz, and a click at sample 60000.
std::vector<Iq> Through(bool notched, double seconds) {
  CarrierNotch notch(kRate);
  if (notched) notch.Set({31.2e3});
  std::vector<Iq> out;
  IqBlock block;
  block.sampleRate = kRate;
  const auto total = static_cast<size_t>(seconds * kRate);
  for (size_t first = 0; first < total; first += 10000) {
    block.firstSample = first;
    block.samples.resize(10000);
    for (size_t i = 0; i < 10000; ++i) {
      const double t = static_cast<double>(first + i) / kRate;
      const double am = 1 + 0.5 * std::sin(2 * std::numbers::pi * 1300 * t);
      std::complex<double> x = am * std::polar(1.0, 2 * std::numbers::pi * 31.2e3 * t);
      x += 0.1 * std::polar(1.0, 2 * std::numbers::pi * 37.5e3 * t);
      if (first + i == 60000) x += 3;
      block.samples[i] = Iq(x);
    }
    notch.Take(block, [&out](const Iq* x, size_t count, uint64_t at) {
      EXPECT_EQ(at, out.size() + 512);  // half the overlap behind, and in order
      out.insert(out.end(), x, x + count);
    });
  }
  return out;
}

// The mean power of `x` at `hz`, its samples counted from 512.
double PowerAt(const std::vector<Iq>& x, double hz) {
  std::complex<double> sum = 0;
  for (size_t i = 20000; i < 50000; ++i) {
    sum += std::complex<double>(x[i]) *
           std::polar(1.0, -2 * std::numbers::pi * hz * static_cast<double>(i + 512) / kRate);
  }
  return std::norm(sum / 30000.0);
}

TEST(CarrierNotch, TakesTheCarrierAndItsProgrammeOutAndLetsTheRestThrough) {
  const std::vector<Iq> plain = Through(false, 0.5);
  const std::vector<Iq> notched = Through(true, 0.5);
  ASSERT_EQ(plain.size(), notched.size());
  for (double hz : {31.2e3, 31.2e3 + 1300, 31.2e3 - 1300}) {
    EXPECT_LT(PowerAt(notched, hz), 1e-4 * PowerAt(plain, hz)) << hz;
  }
  EXPECT_NEAR(PowerAt(notched, 37.5e3) / PowerAt(plain, 37.5e3), 1, 0.02);
  // The click, where it was and as loud.
  EXPECT_NEAR(std::abs(notched[60000 - 512]), 3, 0.1);
}

}  // namespace
}  // namespace zelvoran::sdr
