// The SDR's ionograms inside the receiver: the sounders its orders name are followed (those a
// band this narrow cannot give said once and left out), and each sweep's ionogram is written
// into the entry's out= folder, or else the folder the orders name, made when first needed.
// All on the engine's thread; a problem is told once until another comes or a write works.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "sdr/ionogram_schedule.h"

namespace zelvoran::sdr {

class ReceiverIonograms {
 public:
  using Tell = std::function<void(const std::string& problem)>;

  ReceiverIonograms(double sampleRate, double maxDelayS, std::string entryFolder, Tell tell);

  // The receiver's orders (IonogramOrders as text).
  void Configure(std::string_view orders);
  // Every block, after `clock` has taken it.
  void Take(const IqBlock& block, const SampleClock& clock) { schedule_.Take(block, clock); }
  // The input ended: the sweeps under way give what they crossed.
  void Finish() { schedule_.Finish(); }

 private:
  void Write(const Ionogram& ionogram, const IonogramHeader& header);
  void Say(const std::string& problem);

  const double sampleRate_;
  const double maxDelayS_;
  const std::string entryFolder_;
  const Tell tell_;
  IonogramSchedule schedule_;
  std::string folder_;
  std::string told_;
};

}  // namespace zelvoran::sdr
