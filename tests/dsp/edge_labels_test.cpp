// PPS edges named by the sentences that follow them, whether a sentence comes before or
// after the engine asks, and never without a fix.
#include "dsp/edge_labels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

namespace zelvoran::dsp {
namespace {

constexpr double kEdge0 = 1'800'000'000.0;  // the computer's clock at the first edge

// Edge k at kEdge0 + k + skew; its sentence `latency` later names second0 + k.
struct Gps {
  double latency;
  int32_t second0;
  double skew = 0.0004;  // the computer's clock is not on the second
  double Edge(int k) const { return kEdge0 + k + skew; }
  double Arrival(int k) const { return Edge(k) + latency; }
  int32_t Second(int k) const { return (second0 + k) % 86400; }
};

TEST(EdgeLabelsTest, AskedBeforeTheSentenceTheFirstEdgeIsUnnamedThenEveryEdgeAtOnce) {
  for (double latency : {0.05, 0.3, 0.93}) {
    SCOPED_TRACE(latency);
    const Gps gps{latency, 86398};
    EdgeLabels labels;
    EXPECT_EQ(labels.SecondOfEdge(gps.Edge(0)), -1);
    labels.Heard(gps.Arrival(0), gps.Second(0));
    ASSERT_TRUE(labels.LatencyKnown());
    EXPECT_NEAR(labels.Latency(), latency, 1e-6);
    for (int k = 1; k < 6; ++k) {  // across midnight
      EXPECT_EQ(labels.SecondOfEdge(gps.Edge(k)), gps.Second(k)) << k;
      labels.Heard(gps.Arrival(k), gps.Second(k));
    }
  }
}

TEST(EdgeLabelsTest, ASentenceThatCameFirstNamesTheEdgeBeforeIt) {
  const Gps gps{0.02, 500};
  EdgeLabels labels;
  labels.Heard(gps.Arrival(0) - 1, gps.Second(0) - 1);  // the edge before, never asked
  labels.Heard(gps.Arrival(0), gps.Second(0));
  EXPECT_EQ(labels.SecondOfEdge(gps.Edge(0)), gps.Second(0));
  EXPECT_EQ(labels.SecondOfEdge(gps.Edge(1)), gps.Second(1));  // its sentence is not here yet
}

TEST(EdgeLabelsTest, RmcAndZdaOfOneSecondCountOnce) {
  const Gps gps{0.2, 1000};
  EdgeLabels labels;
  labels.SecondOfEdge(gps.Edge(0));
  labels.Heard(gps.Arrival(0), gps.Second(0));
  labels.Heard(gps.Arrival(0) + 0.15, gps.Second(0));
  EXPECT_NEAR(labels.Latency(), 0.2, 1e-6);
  EXPECT_EQ(labels.SecondOfEdge(gps.Edge(1)), gps.Second(1));
}

TEST(EdgeLabelsTest, TimesAskedBetweenEdgesLeaveTheLatencyAlone) {
  const Gps gps{0.15, 4000};
  EdgeLabels labels;
  labels.SecondOfEdge(gps.Edge(0));
  labels.Heard(gps.Arrival(0), gps.Second(0));
  labels.Heard(gps.Arrival(1), gps.Second(1));
  EXPECT_EQ(labels.SecondNear(gps.Edge(1) + 0.33), gps.Second(1));
  EXPECT_EQ(labels.SecondNear(gps.Edge(1) - 0.2), gps.Second(1));
  EXPECT_NEAR(labels.Latency(), 0.15, 1e-6);
  labels.SecondNear(gps.Edge(1) + 0.7);
  labels.Heard(gps.Arrival(2), gps.Second(2));  // 0.45 s after that last time asked
  EXPECT_NEAR(labels.Latency(), 0.15, 1e-6);
  EXPECT_EQ(labels.SecondOfEdge(gps.Edge(3)), gps.Second(3));
  labels.Heard(gps.Arrival(3) + 0.004, gps.Second(3));  // a few ms of jitter are followed
  EXPECT_EQ(labels.SecondOfEdge(gps.Edge(3)), gps.Second(3));
  EXPECT_NEAR(labels.Latency(), 0.154, 1e-6);
}

// Before it has seen an edge the engine asks where it expects one, and its audio comes half a
// second after it was sampled, so each sentence arrives before its edge is seen: the sentence
// must still name its own edge, whatever the time asked before it.
TEST(EdgeLabelsTest, ATimeAskedBeforeAnyEdgeTeachesNothing) {
  const Gps gps{0.1, 7000};
  for (double before : {0.3, 0.45, 0.6, 0.75}) {
    SCOPED_TRACE(before);
    EdgeLabels labels;
    labels.Heard(gps.Arrival(0), gps.Second(0));
    EXPECT_EQ(labels.SecondNear(gps.Edge(1) - before), -1);
    labels.Heard(gps.Arrival(1), gps.Second(1));
    EXPECT_EQ(labels.SecondOfEdge(gps.Edge(1)), gps.Second(1));
    EXPECT_NEAR(labels.Latency(), 0.1, 1e-6);
    for (int k = 2; k < 5; ++k) {
      labels.Heard(gps.Arrival(k), gps.Second(k));
      EXPECT_EQ(labels.SecondNear(gps.Edge(k) + 0.4), gps.Second(k));
      EXPECT_EQ(labels.SecondOfEdge(gps.Edge(k)), gps.Second(k)) << k;
    }
  }
}

TEST(EdgeLabelsTest, NoNameWithoutAFixOrAfterTheSentencesStop) {
  const Gps gps{0.3, 2000};
  EdgeLabels labels;
  labels.SecondOfEdge(gps.Edge(0));
  labels.Heard(gps.Arrival(0), gps.Second(0));
  // Sentences missing: a few seconds are bridged, then nothing is named.
  EXPECT_EQ(labels.SecondOfEdge(gps.Edge(3)), gps.Second(3));
  EXPECT_EQ(labels.SecondOfEdge(gps.Edge(5)), -1);
  // The fix lost: nothing until a new valid sentence, and then the right second again.
  labels.Heard(gps.Arrival(5), gps.Second(5));
  labels.Lost();
  EXPECT_EQ(labels.SecondOfEdge(gps.Edge(6)), -1);
  labels.Heard(gps.Arrival(6), gps.Second(6));
  EXPECT_EQ(labels.SecondOfEdge(gps.Edge(7)), gps.Second(7));
  // An edge a sentence has already named keeps that name when asked late.
  labels.Heard(gps.Arrival(7), gps.Second(7));
  labels.Heard(gps.Arrival(8), gps.Second(8));
  EXPECT_EQ(labels.SecondOfEdge(gps.Edge(7)), gps.Second(7));
}

TEST(EdgeLabelsTest, AJumpInTheGpsSecondsIsFollowedAtOnce) {
  const Gps gps{0.4, 3000};
  EdgeLabels labels;
  labels.SecondOfEdge(gps.Edge(0));
  labels.Heard(gps.Arrival(0), gps.Second(0));
  labels.Heard(gps.Arrival(1), gps.Second(1) + 18);  // the receiver learnt the leap seconds
  EXPECT_EQ(labels.SecondOfEdge(gps.Edge(1)), gps.Second(1) + 18);
  EXPECT_EQ(labels.SecondOfEdge(gps.Edge(2)), gps.Second(2) + 18);
}

// A loaded machine: now and then an edge's time comes late (audio timed by its arrival) or a
// sentence is read late. The sentences come 0.1 s after their edges, and the engine sees
// each edge `path` after it (before or after its sentence). One late pair must not teach a
// latency that names every later edge a second off.
TEST(EdgeLabelsTest, ALatePairOnALoadedMachineIsOutvotedByTheEdgesAfterIt) {
  const Gps gps{0.1, 9000};
  const std::map<int, double> edgeLate{{0, 0.2}, {5, 0.3}, {9, 0.15}};
  const std::map<int, double> sentenceLate{{3, 0.5}, {7, 0.45}};
  for (const double path : {0.02, 0.5, 1.3}) {
    SCOPED_TRACE(path);
    struct Event {
      double at;
      int k;
      bool edge;
    };
    std::vector<Event> events;
    for (int k = 0; k < 14; ++k) {
      events.push_back({gps.Edge(k) + path, k, true});
      events.push_back(
          {gps.Arrival(k) + (sentenceLate.count(k) ? sentenceLate.at(k) : 0), k, false});
    }
    std::sort(events.begin(), events.end(),
              [](const Event& a, const Event& b) { return a.at < b.at; });
    EdgeLabels labels;
    for (const Event& e : events) {
      if (!e.edge) {
        labels.Heard(e.at, gps.Second(e.k));
        continue;
      }
      const double late = edgeLate.count(e.k) ? edgeLate.at(e.k) : 0;
      const int32_t named = labels.SecondOfEdge(gps.Edge(e.k) + late);
      if (e.k >= 2 && late == 0) {
        EXPECT_EQ(named, gps.Second(e.k)) << e.k;
      }
    }
    EXPECT_NEAR(labels.Latency(), 0.1, 1e-6);
  }
}

}  // namespace
}  // namespace zelvoran::dsp
