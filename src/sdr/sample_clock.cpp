// A recording's core:datetime is the recorder's clock, good to milliseconds: it names the
// seconds of the clicks and places a capture that follows a gap, but once clicks are taken the
// time between them is theirs. A device's hardware time is taken as UTC in nanoseconds and fed
// to the same map as one edge per whole second.
#include "sdr/sample_clock.h"

#include <cmath>

#include "dsp/host_clock.h"

namespace zelvoran::sdr {
namespace {

constexpr int64_t kDay = 86400;
constexpr double kPullShare = 0.01;  // of the computer clock's error taken per block
constexpr double kGapSeconds = 0.1;  // a capture this far from where the map puts it follows a gap

int64_t FloorDiv(int64_t a, int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

const char* TimingName(Timing timing) {
  switch (timing) {
    case Timing::Pps:
      return "pps";
    case Timing::Device:
      return "device";
    case Timing::Host:
      return "host";
  }
  return "";
}

SampleClock::SampleClock(const SampleClockSetup& setup)
    : setup_(setup),
      map_(setup.sampleRate),
      beforeGap_(setup.sampleRate),
      train_(setup.sampleRate) {}

double SampleClock::SecondsOf(double sample) const {
  return sample < gapAt_ ? beforeGap_.ToUtc(sample) : map_.ToUtc(sample);
}

double SampleClock::SampleAt(double seconds) const {
  const double sample = map_.ToFrame(seconds);
  return sample < gapAt_ ? beforeGap_.ToFrame(seconds) : sample;
}

Timing SampleClock::timing() const {
  if (setup_.ppsInjected && map_.HasEdges() && !deviceTime_) return Timing::Pps;
  if (deviceTime_) return Timing::Device;
  return Timing::Host;
}

double SampleClock::HostNow() {
  return dsp::RealtimeSeconds();
}

void SampleClock::Take(const IqBlock& block) {
  if (!started_) Start(block);
  FollowCapture(block);
  if (block.hardwareTimeNs) {
    TakeDeviceTime(block);
  } else if (setup_.ppsInjected) {
    TakeClicks(block);
  }
  if (live_ && !deviceTime_ && !map_.HasEdges()) {
    map_.PullAnchor(static_cast<double>(block.firstSample),
                    block.hostSeconds - static_cast<double>(dayOrigin_), kPullShare);
  }
}

void SampleClock::Start(const IqBlock& block) {
  started_ = true;
  live_ = !std::isnan(block.hostSeconds);
  UtcStamp start;
  if (block.captureUtc) {
    start = block.captureUtc->Plus(static_cast<double>(block.firstSample - block.captureStart) /
                                   setup_.sampleRate);
  } else if (block.hardwareTimeNs) {
    start = UtcStamp{0, 0}.Plus(static_cast<double>(*block.hardwareTimeNs) * 1e-9);
  } else {
    start = UtcStamp{0, 0}.Plus(live_ ? block.hostSeconds : HostNow());
  }
  dayOrigin_ = start.Midnight();
  map_.SetAnchor(static_cast<double>(block.firstSample), start.Since({dayOrigin_, 0}));
  captureStart_ = block.captureStart;
}

void SampleClock::FollowCapture(const IqBlock& block) {
  if (block.captureStart == captureStart_ || !block.captureUtc) return;
  captureStart_ = block.captureStart;
  const double named = block.captureUtc->Since({dayOrigin_, 0});
  const double mapped = map_.ToUtc(static_cast<double>(block.captureStart));
  if (std::abs(named - mapped) < kGapSeconds) return;
  // Samples were lost between the captures: the clicks before tell nothing of those after.
  beforeGap_ = map_;
  gapAt_ = static_cast<double>(block.captureStart);
  map_ = dsp::TimeMap(setup_.sampleRate);
  map_.SetAnchor(static_cast<double>(block.captureStart), named);
  train_ = ClickTrain(setup_.sampleRate);
}

void SampleClock::TakeDeviceTime(const IqBlock& block) {
  deviceTime_ = true;
  const double rate = setup_.sampleRate;
  const int64_t ns = *block.hardwareTimeNs;
  const double blockSeconds = static_cast<double>(block.samples.size()) / rate;
  const int64_t firstSecond = FloorDiv(ns, 1000000000) + 1;
  const int64_t lastSecond = FloorDiv(ns + static_cast<int64_t>(blockSeconds * 1e9), 1000000000);
  for (int64_t s = firstSecond; s <= lastSecond; ++s) {
    const double offset = static_cast<double>(s * 1000000000 - ns) * 1e-9;
    map_.AddEdge(static_cast<double>(block.firstSample) + offset * rate,
                 ((s % kDay) + kDay) % kDay);
  }
}

int64_t SampleClock::NameOfClick(const IqBlock& block, double sample) const {
  if (!live_) return -1;  // the second nearest the recording's own clock
  const double host =
      block.hostSeconds + (sample - static_cast<double>(block.firstSample)) / setup_.sampleRate;
  if (setup_.utc != nullptr) return setup_.utc->SecondOfEdge(host);
  return std::llround(host) % kDay;
}

void SampleClock::TakeClicks(const IqBlock& block) {
  clicks_.clear();
  pps_.clear();
  finder_.Scan(block, clicks_, [this](uint64_t from, uint64_t to) {
    return train_.Expects(static_cast<double>(from), static_cast<double>(to));
  });
  for (const Click& c : clicks_) train_.Hear(c.sample, pps_);
  train_.Reach(static_cast<double>(finder_.ScannedTo()), pps_);
  for (double sample : pps_) {
    if (map_.AddEdge(sample, NameOfClick(block, sample))) ++clicksTaken_;
  }
}

}  // namespace zelvoran::sdr
