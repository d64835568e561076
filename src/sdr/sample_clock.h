// Samples to UTC. The best clock at hand is used: the PPS clicks in the IQ (seconds named by
// NMEA, gpsd, or a recording's core:datetime), else the device's own time (a GPS-disciplined
// SDR), else the computer's clock. Between clicks the map is the software board's: linear from
// click to click, and at the sample clock's measured rate after the last, so a clock tens of
// ppm off costs nothing.
//
// Times are seconds from DayOrigin(), the UTC midnight before the first sample; they run past
// 86400 after midnight rather than wrapping.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dsp/time_map.h"
#include "dsp/utc_source.h"
#include "sdr/click_finder.h"
#include "sdr/click_train.h"
#include "sdr/iq_block.h"

namespace zelvoran::sdr {

enum class Timing { Pps, Device, Host };
// "pps", "device", "host": the word an ionogram's `timing` attribute carries.
const char* TimingName(Timing timing);

struct SampleClockSetup {
  double sampleRate = 0;
  bool ppsInjected = false;       // look for the PPS clicks
  dsp::UtcSource* utc = nullptr;  // live: names the clicks' seconds; nullptr: the computer's clock
};

class SampleClock {
 public:
  explicit SampleClock(const SampleClockSetup& setup);

  // Every block, in order, before its samples' times are asked for. A sample's time may be
  // asked for as long as no second gap has followed it.
  void Take(const IqBlock& block);

  double SecondsOf(double sample) const;
  double SampleAt(double seconds) const;
  UtcStamp UtcOf(double sample) const { return UtcStamp{dayOrigin_, 0}.Plus(SecondsOf(sample)); }
  int64_t DayOrigin() const { return dayOrigin_; }
  // What the times given now rest on.
  Timing timing() const;
  // The sample clock's rate as measured (nominal until it can be).
  double MeasuredRate() const { return map_.rate(); }
  // PPS clicks taken so far.
  uint64_t ClicksTaken() const { return clicksTaken_; }

 private:
  void Start(const IqBlock& block);
  void FollowCapture(const IqBlock& block);
  void TakeDeviceTime(const IqBlock& block);
  void TakeClicks(const IqBlock& block);
  int64_t NameOfClick(const IqBlock& block, double sample) const;
  static double HostNow();

  SampleClockSetup setup_;
  dsp::TimeMap map_;
  // The map before the last gap, for the samples before it.
  dsp::TimeMap beforeGap_;
  double gapAt_ = 0;
  ClickFinder finder_;
  ClickTrain train_;
  std::vector<Click> clicks_;
  std::vector<double> pps_;
  bool started_ = false;
  bool live_ = false;
  bool deviceTime_ = false;
  int64_t dayOrigin_ = 0;
  uint64_t captureStart_ = 0;
  uint64_t clicksTaken_ = 0;
};

}  // namespace zelvoran::sdr
