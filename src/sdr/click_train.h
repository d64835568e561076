// Picks the PPS clicks out of every click heard: three a second apart (within what a sample
// clock can be off, 2000 ppm, and by one clock) start a train; from then on the click nearest where
// the train puts the next second is the PPS, and clicks elsewhere (impulsive noise) are not. A
// train that goes five seconds without its click is given up and sought again.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace zelvoran::sdr {

class ClickTrain {
 public:
  explicit ClickTrain(double nominalRate) : nominal_(nominalRate), rate_(nominalRate) {}

  // A click at `sample`, in order of time. PPS clicks decided by it go to `pps`, in order.
  void Hear(double sample, std::vector<double>& pps);
  // Nothing more before `sample`: a click waiting for its window to close is decided.
  void Reach(double sample, std::vector<double>& pps);

  bool Locked() const { return locked_; }
  // Whether the train's next click could fall between samples `from` and `to`: always while it
  // is sought.
  bool Expects(double from, double to) const;

 private:
  static constexpr double kSeekTolerance = 2000e-6;  // of a second, while seeking
  static constexpr double kLockedTolerance = 50e-6;  // once the rate is measured
  static constexpr double kLostAfter = 5;            // seconds without the click
  static constexpr size_t kRecent = 256;  // clicks of the last second, with impulsive noise

  double Tolerance() const;
  void Seek(double sample, std::vector<double>& pps);
  void Accept(double sample, std::vector<double>& pps);

  double nominal_;
  double rate_;
  bool locked_ = false;
  bool measured_ = false;
  double first_ = 0;  // the train's first click, and how many seconds since it
  double last_ = 0;
  double secondsSinceFirst_ = 0;
  bool pending_ = false;  // the best click so far in the window of the next second
  double pendingAt_ = 0;
  double expected_ = 0;
  std::array<double, kRecent> recent_{};
  size_t recentCount_ = 0;
};

}  // namespace zelvoran::sdr
