// The floor must be the median of the blocks about each, whatever order they come in: with
// ties, a burst, a step of the gain, and at the end of the input, where the window shrinks.
#include "dsp/running_floor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "dsp/seeded_uniform.h"

namespace zelvoran::dsp {
namespace {

constexpr double kMedianToMean = 1.02;

// The median (the upper of two) of the blocks within kReach of each, by sorting every window.
std::vector<double> Medians(const std::vector<double>& powers) {
  std::vector<double> medians;
  const auto n = static_cast<int64_t>(powers.size());
  for (int64_t g = 0; g < n; ++g) {
    std::vector<double> window(powers.begin() + std::max<int64_t>(0, g - RunningFloor::kReach),
                               powers.begin() + std::min(n, g + RunningFloor::kReach + 1));
    std::sort(window.begin(), window.end());
    medians.push_back(kMedianToMean * window[window.size() / 2]);
  }
  return medians;
}

// As the detector asks: every floor it can have after each block, then the rest at the end.
std::vector<double> Floors(const std::vector<double>& powers) {
  RunningFloor floor;
  std::vector<double> floors;
  double f = 0;
  for (const double p : powers) {
    floor.Add(p);
    while (floor.Next(false, f)) floors.push_back(f);
  }
  while (floor.Next(true, f)) floors.push_back(f);
  return floors;
}

TEST(RunningFloorTest, IsTheMedianOfTheBlocksAboutEach) {
  const std::function<double(int)> shapes[] = {
      [](int i) { return -std::log(1 - SeededUniform(static_cast<uint64_t>(i))); },  // noise
      [](int i) {
        return std::floor(4 * SeededUniform(static_cast<uint64_t>(i)));
      },  // ties, and zeros
      [](int i) {
        return (i / 50) % 2 == 0 ? SeededUniform(static_cast<uint64_t>(i)) : 100.0 + i;
      },  // gain steps
      [](int i) {
        return i % 97 < 8 ? 1e6 : 1 + 1e-3 * SeededUniform(static_cast<uint64_t>(i));
      },                                     // bursts
      [](int i) { return 1e-3 * (i % 7); },  // a ramp, repeated
  };
  for (const size_t length : {1, 2, 33, 64, 65, 66, 300}) {
    for (size_t s = 0; s < std::size(shapes); ++s) {
      std::vector<double> powers;
      for (size_t i = 0; i < length; ++i) powers.push_back(shapes[s](static_cast<int>(i)));
      EXPECT_EQ(Floors(powers), Medians(powers)) << "shape " << s << ", " << length << " blocks";
    }
  }
}

}  // namespace
}  // namespace zelvoran::dsp
