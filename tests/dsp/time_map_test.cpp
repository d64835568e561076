// The map of input frames to UTC kept by the PPS edges: glitches, missing edges, a card off
// its nominal rate, and the seconds a UTC source names.
#include "dsp/time_map.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace zelvoran::dsp {
namespace {

constexpr double kRate = 48000;

TEST(TimeMapTest, EdgesTimeFramesBetweenAndAfterThem) {
  TimeMap map(kRate);
  map.SetAnchor(0, 100.3);  // the start time, 0.3 s before the first edge's second plus 0.7
  const double card = kRate * (1 + 37e-6);
  const double first = 0.7 * card + 0.25;
  EXPECT_FALSE(map.AddEdge(first, -1));  // held until the next agrees
  EXPECT_FALSE(map.HasEdges());
  for (int s = 1; s < 10; ++s) {
    if (s == 4) continue;  // a pulse lost
    ASSERT_TRUE(map.AddEdge(first + s * card, -1)) << s;
    if (s == 6) {
      EXPECT_FALSE(map.AddEdge(first + s * card + 0.4 * card, -1));  // a glitch
    }
  }
  EXPECT_NEAR(map.rate(), card, 1e-6);
  EXPECT_TRUE(map.EdgeAt(101) && map.EdgeAt(110) && !map.EdgeAt(105));
  const struct { double utc; } cases[] = {{101}, {104.5}, {109.999}, {112.25}};
  for (const auto& c : cases) {
    const double frame = first + (c.utc - 101) * card;
    EXPECT_NEAR(map.ToUtc(frame), c.utc, 1e-9) << c.utc;
    EXPECT_NEAR(map.ToFrame(c.utc), frame, 1e-5) << c.utc;
  }
}

TEST(TimeMapTest, ANewPulseTrainAfterGlitchesStartsOver) {
  TimeMap map(kRate);
  map.SetAnchor(0, 50);
  map.AddEdge(1000 - kRate, -1);
  ASSERT_TRUE(map.AddEdge(1000, -1));
  EXPECT_FALSE(map.AddEdge(1000 + 0.3 * kRate, -1));
  EXPECT_FALSE(map.AddEdge(1000 + 0.6 * kRate, -1));
  // The third glitch in a row starts a train, believed when its next edge agrees.
  EXPECT_FALSE(map.AddEdge(1000 + 1.8 * kRate, -1));
  EXPECT_FALSE(map.HasEdges());
  EXPECT_TRUE(map.AddEdge(1000 + 2.8 * kRate, -1));
  EXPECT_NEAR(map.ToUtc(1000 + 1.8 * kRate), 52, 1e-9);  // the second nearest the old line
  EXPECT_FALSE(map.EdgeAt(50));
}

TEST(TimeMapTest, EdgesThatNeverAgreeLeaveTheProvisionalLine) {
  TimeMap map(kRate);
  map.SetAnchor(0, 50);
  for (double s : {0.4, 0.9, 1.55, 2.2, 2.61, 3.3, 4.05}) EXPECT_FALSE(map.AddEdge(s * kRate, -1));
  EXPECT_FALSE(map.HasEdges());
  EXPECT_DOUBLE_EQ(map.ToUtc(5 * kRate), 55);
}

TEST(TimeMapTest, NamedSecondsWinAndWrapIntoTheNearestDay) {
  const struct {
    double anchorUtc;
    int64_t named;
    double expected;
  } cases[] = {
      {1000.1, 1003, 1003},     // the source's second over the computer clock's guess
      {86399.9, 0, 86400},      // midnight: the next day, not 86400 s back
      {86400.2, 86399, 86399},  // and the other way round
  };
  for (const auto& c : cases) {
    TimeMap map(kRate);
    map.SetAnchor(0, c.anchorUtc);
    map.AddEdge(0, c.named);
    ASSERT_TRUE(map.AddEdge(kRate, c.named < 0 ? -1 : (c.named + 1) % 86400));
    EXPECT_DOUBLE_EQ(map.ToUtc(0), c.expected) << c.named;
  }
}

// The first edges counted from the computer's clock, the next ones named by a GPS that is
// seconds (or hours) away from it: the earlier edges take the GPS's names too, so the card's
// rate is still measured right.
TEST(TimeMapTest, ALaterNameRelabelsTheEdgesBeforeIt) {
  for (int64_t shift : {2, -3, 5000}) {
    TimeMap map(kRate);
    map.SetAnchor(0, 1000.1);
    map.AddEdge(0, -1);
    map.AddEdge(kRate, -1);
    map.AddEdge(2 * kRate, -1);
    ASSERT_TRUE(map.AddEdge(3 * kRate, 1003 + shift));
    EXPECT_DOUBLE_EQ(map.rate(), kRate) << shift;
    EXPECT_DOUBLE_EQ(map.ToUtc(0.5 * kRate), 1000.5 + shift) << shift;
    EXPECT_DOUBLE_EQ(map.ToUtc(4 * kRate), 1004.0 + shift) << shift;
    // Named from the pair that starts the map, too.
    TimeMap fresh(kRate);
    fresh.SetAnchor(0, 1000.1);
    fresh.AddEdge(0, -1);
    ASSERT_TRUE(fresh.AddEdge(kRate, 1001 + shift));
    EXPECT_DOUBLE_EQ(fresh.rate(), kRate) << shift;
    EXPECT_DOUBLE_EQ(fresh.ToUtc(0), 1000.0 + shift) << shift;
  }
}

// Edges found on a noisy PPS channel each carry their own error: the times between them come
// from the line through their neighbours, well within that error.
TEST(TimeMapTest, TheJitterOfSingleEdgesIsSmoothedOut) {
  const double card = kRate * (1 - 120e-6);
  const double jitter = 20e-6 * card;  // frames
  std::mt19937 random(5);
  std::normal_distribution<double> gauss(0, jitter);
  TimeMap map(kRate);
  map.SetAnchor(0, 200.0);
  for (int s = 1; s <= 60; ++s) map.AddEdge(s * card + gauss(random), -1);
  double sum = 0;
  int n = 0;
  for (double t = 231.5; t < 262; t += 1) {  // the edges kept, and past the last
    const double error = map.ToUtc((t - 200) * card) - t;
    sum += error * error;
    ++n;
    EXPECT_NEAR(map.ToFrame(map.ToUtc((t - 200) * card)), (t - 200) * card, 1e-6);
  }
  EXPECT_LT(std::sqrt(sum / n), 0.5 * 20e-6);  // edge to edge it would be 0.7 of an edge's
}

// The stream asks for nearly the same time every millisecond; what it is told must follow
// every edge taken since, a new rate, seconds renamed and a new train alike: the same as a map
// that never answered before.
TEST(TimeMapTest, TimesAskedAgainFollowEveryEdgeSince) {
  struct Edge {
    double frame;
    int64_t named;
  };
  std::mt19937 random(11);
  std::normal_distribution<double> jitter(0, 20e-6 * kRate);
  const double card = kRate * (1 - 52e-6);
  std::vector<Edge> edges;
  for (int s = 0; s < 40; ++s) {
    // From second 31 on a new train, 0.8 s off the old one, after two glitches.
    const double frame = 1000 + (s + (s > 30 ? 0.8 : 0)) * card + jitter(random);
    edges.push_back({frame, s == 25 ? 3 * 3600 + 25 : -1});  // seconds named anew at 25
    if (s == 30) {
      edges.push_back({frame + 0.3 * card, -1});
      edges.push_back({frame + 0.55 * card, -1});
    }
  }
  TimeMap map(kRate);
  map.SetAnchor(0, 40000);
  for (size_t n = 0; n < edges.size(); ++n) {
    map.AddEdge(edges[n].frame, edges[n].named);
    TimeMap fresh(kRate);
    fresh.SetAnchor(0, 40000);
    for (size_t k = 0; k <= n; ++k) fresh.AddEdge(edges[k].frame, edges[k].named);
    // Behind the newest edge, as the stream is, and past it.
    for (const double back : {0.7, 2.3, -0.4}) {
      const double frame = edges[n].frame - back * card;
      ASSERT_EQ(map.ToUtc(frame), fresh.ToUtc(frame)) << n << " " << back;
      const double utc = fresh.ToUtc(frame);
      ASSERT_EQ(map.ToFrame(utc), fresh.ToFrame(utc)) << n << " " << back;
    }
  }
}

}  // namespace
}  // namespace zelvoran::dsp
