// Carriers out, everything else through: a carrier's bins and its programme are taken out by
// 60 dB and more at a narrow band's rate and a wide one's alike, a tone a few kilohertz on and a
// click pass as they came, in time.
#include "sdr/carrier_notch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace zelvoran::sdr {
namespace {

struct Output {
  std::vector<Iq> x;
  uint64_t first = 0;  // the source's sample of x[0]
};

// The notch's output of 0.5 s of a carrier at 31.2 kHz (with a programme 1.3 kHz either side)
// and a tone at 37.5 kHz, and a click at sample 60000.
Output Through(double rate, bool notched) {
  CarrierNotch notch(rate);
  if (notched) notch.Set({31.2e3});
  Output out;
  IqBlock block;
  block.sampleRate = rate;
  const auto total = static_cast<size_t>(0.5 * rate);
  for (size_t first = 0; first < total; first += 10000) {
    block.firstSample = first;
    block.samples.resize(10000);
    for (size_t i = 0; i < 10000; ++i) {
      const double t = static_cast<double>(first + i) / rate;
      const double am = 1 + 0.5 * std::sin(2 * std::numbers::pi * 1300 * t);
      std::complex<double> x = am * std::polar(1.0, 2 * std::numbers::pi * 31.2e3 * t);
      x += 0.1 * std::polar(1.0, 2 * std::numbers::pi * 37.5e3 * t);
      if (first + i == 60000) x += 3;
      block.samples[i] = Iq(x);
    }
    notch.Take(block, [&out](const Iq* x, size_t count, uint64_t at) {
      if (out.x.empty()) out.first = at;
      EXPECT_EQ(at, out.first + out.x.size());  // in order, none lost
      out.x.insert(out.x.end(), x, x + count);
    });
  }
  return out;
}

// The mean power of the output at `hz`, over 0.1 s from its 20000th sample.
double PowerAt(const Output& out, double rate, double hz) {
  std::complex<double> sum = 0;
  const auto count = static_cast<size_t>(0.1 * rate);
  for (size_t i = 20000; i < 20000 + count; ++i) {
    const double n = static_cast<double>(i + out.first);
    sum += std::complex<double>(out.x[i]) * std::polar(1.0, -2 * std::numbers::pi * hz * n / rate);
  }
  return std::norm(sum / static_cast<double>(count));
}

TEST(CarrierNotch, TakesTheCarrierAndItsProgrammeOutAndLetsTheRestThrough) {
  for (const double rate : {240e3, 2.4e6}) {
    const Output plain = Through(rate, false);
    const Output notched = Through(rate, true);
    ASSERT_EQ(plain.x.size(), notched.x.size());
    ASSERT_EQ(plain.first, notched.first);
    EXPECT_LT(notched.first, 0.01 * rate) << rate;  // not far behind
    for (double hz : {31.2e3, 31.2e3 + 1300, 31.2e3 - 1300}) {
      EXPECT_LT(PowerAt(notched, rate, hz), 1e-6 * PowerAt(plain, rate, hz)) << rate << " " << hz;
    }
    EXPECT_NEAR(PowerAt(notched, rate, 37.5e3) / PowerAt(plain, rate, 37.5e3), 1, 0.02) << rate;
    // The click, where it was and as loud, on the tone: less only the 7 kHz of it notched.
    const std::complex<double> click =
        3.0 * (1 - 7e3 / rate) +
        0.1 * std::polar(1.0, 2 * std::numbers::pi * 37.5e3 * 60000 / rate);
    EXPECT_NEAR(std::abs(notched.x[60000 - notched.first]), std::abs(click), 0.03) << rate;
  }
}

}  // namespace
}  // namespace zelvoran::sdr
