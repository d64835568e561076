// Naming a table row: the period or a multiple of it, and the path delay inside the window
// the distance allows, widened by the catalogue's precision.
#include "catalogue/sounder_match.h"

#include <gtest/gtest.h>

#include "catalogue/great_circle.h"

namespace zelvoran {
namespace {

constexpr int64_t kMs = 1'000'000;

Sounder At(const char* name, uint16_t period, long double chirp,
           std::optional<GeoPoint> position = std::nullopt) {
  Sounder s;
  s.name = name;
  s.period = period;
  s.chirp = chirp;
  s.position = position;
  return s;  // precision 2 ms, as a chirp written to the millisecond has
}

TEST(SounderMatch, WithoutPositionsTheWindowIsNoughtToSixtyMilliseconds) {
  const std::vector<Sounder> catalogue = {At("Inskip", 300, 78)};
  const struct {
    uint16_t period;
    long double chirp;
    std::optional<int64_t> delayNs;
  } cases[] = {
      {300, 78.0123L, 12'300'000},   {300, 78.5123L, std::nullopt},    // half a second off
      {300, 77.998L, -2 * kMs},      {300, 77.997999L, std::nullopt},  // the window's low edge
      {300, 78.062L, 62 * kMs},      {300, 78.062001L, std::nullopt},  // and its high edge
      {600, 378.0123L, 12'300'000},  {900, 678.01L, 10 * kMs},         // multiples of the period
      {450, 78.0123L, std::nullopt}, {150, 78.0123L, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto match = MatchSounder(catalogue, std::nullopt, c.period, c.chirp);
    ASSERT_EQ(match.has_value(), c.delayNs.has_value()) << c.period << " " << double(c.chirp);
    if (match) {
      EXPECT_EQ(match->delayNs, *c.delayNs) << double(c.chirp);
      EXPECT_FALSE(match->km);
    }
  }
}

TEST(SounderMatch, TheDelayIsTakenWithinHalfAPeriodEitherSide) {
  const std::vector<Sounder> catalogue = {At("Late", 300, 299.995L)};
  const auto match = MatchSounder(catalogue, std::nullopt, 300, 0.005L);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->delayNs, 10 * kMs);
}

TEST(SounderMatch, AWholeSecondChirpIsHalfASecondWide) {
  Sounder coarse = At("Cordova", 300, 285);
  coarse.precisionNs = ChirpPrecisionNs(0);
  EXPECT_TRUE(MatchSounder({coarse}, std::nullopt, 300, 285.4L));
  EXPECT_FALSE(MatchSounder({coarse}, std::nullopt, 300, 284.4L));
}

TEST(SounderMatch, WithPositionsTheWindowRunsFromTheGroundWaveToOneHopOffTheLayer) {
  const GeoPoint station{51.5, -0.1};
  const GeoPoint sounder{35.19, 33.38};  // some 3200 km away
  const double km = PathBetween(station, sounder).km;
  const DelayWindow window = ExpectedDelay(km);
  const int64_t ground = static_cast<int64_t>(km / kLightKmPerSecond * 1e9);
  EXPECT_NEAR(window.lowNs, ground - kMs, 1);
  EXPECT_GT(window.highNs, ground + 5 * kMs);

  const std::vector<Sounder> catalogue = {At("Akrotiri 240", 300, 240, sounder)};
  auto delayed = [&](int64_t ns) {
    return MatchSounder(catalogue, station, 300, 240 + static_cast<long double>(ns) / 1e9L);
  };
  EXPECT_FALSE(delayed(2 * kMs)) << "a delay below the ground-wave line";
  EXPECT_FALSE(delayed(window.lowNs - 2 * kMs - 1));
  EXPECT_TRUE(delayed(window.lowNs - 2 * kMs));
  EXPECT_TRUE(delayed(window.highNs + 2 * kMs));
  EXPECT_FALSE(delayed(window.highNs + 2 * kMs + 1));
  const auto named = delayed(13 * kMs);
  ASSERT_TRUE(named);
  EXPECT_NEAR(*named->km, km, 1e-9);

  EXPECT_TRUE(MatchSounder(catalogue, std::nullopt, 300, 240.002L))
      << "without the station's position the window is 0 to 60 ms";
}

TEST(SounderMatch, TheDelayNearestItsWindowsMiddleWins) {
  const std::vector<Sounder> catalogue = {At("Early", 300, 78), At("Middle", 300, 78.012L),
                                          At("Other period", 600, 78.04L)};
  const auto match = MatchSounder(catalogue, std::nullopt, 300, 78.04L);
  ASSERT_TRUE(match);
  EXPECT_EQ(match->index, 1u);
  EXPECT_EQ(match->delayNs, 28 * kMs);
}

TEST(GreatCircle, DistancesAndBearingsOverTheSphere) {
  const struct {
    GeoPoint from, to;
    double km, bearing;
  } cases[] = {
      {{51.5, -0.1}, {35.19, 33.38}, 3215.120, 111.183},             // London to Akrotiri
      {{51.520833, -0.125}, {53.854167, -2.625}, 309.328, 327.986},  // IO91wm to IO83qu
      {{0, 0}, {0, 90}, 10007.543, 90},                              // a quarter of the equator
      {{10, 20}, {10, 20}, 0, 0},
  };
  for (const auto& c : cases) {
    const GreatCircle path = PathBetween(c.from, c.to);
    EXPECT_NEAR(path.km, c.km, 0.001) << c.to.lat;
    EXPECT_NEAR(path.bearing, c.bearing, 0.001) << c.to.lat;
  }
}

TEST(SounderMatch, Texts) {
  EXPECT_EQ(PathDelayText(12'344'999), "+12.34");
  EXPECT_EQ(PathDelayText(12'345'000), "+12.35");
  EXPECT_EQ(PathDelayText(-1'500'000), "-1.50");
  EXPECT_EQ(PathDelayText(-4'000), "+0.00");
  EXPECT_EQ(KmText(419.6), "420");
}

}  // namespace
}  // namespace zelvoran
