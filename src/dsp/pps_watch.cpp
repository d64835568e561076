// Samples that are not finite are left out of the level: they are no pulse.
#include "dsp/pps_watch.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace zelvoran::dsp {
namespace {

constexpr double kWatchSeconds = 5;
constexpr double kSilence = 1e-7;  // -140 dBFS: below a 24-bit card's last bit

}  // namespace

std::string DbfsText(double amplitude) {
  if (!(amplitude >= kSilence)) return "silence";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f dBFS", 20 * std::log10(amplitude));
  return text;
}

PpsWatch::PpsWatch(int rate, bool live, std::string channel)
    : rate_(rate), live_(live), channel_(std::move(channel)) {}

void PpsWatch::Restart() {
  frames_ = 0;
  peak_ = 0;
  power_ = 0;
}

void PpsWatch::Scan(const float* samples, size_t stride, size_t count) {
  if (ended_) return;
  for (size_t i = 0; i < count; ++i) {
    const double x = samples[i * stride];
    if (!std::isfinite(x)) continue;
    peak_ = std::max(peak_, std::abs(x));
    power_ += x * x;
  }
  frames_ += static_cast<int64_t>(count);
}

void PpsWatch::EdgeTaken() {
  ended_ = !live_;
  said_ = false;
  Restart();
}

std::string PpsWatch::NoticeDue() {
  if (ended_ || said_ || static_cast<double>(frames_) < kWatchSeconds * rate_) return {};
  said_ = true;
  ended_ = !live_;
  const double rms = std::sqrt(power_ / static_cast<double>(frames_));
  std::string text = "no PPS edge on the " + channel_ + " channel " +
                     (live_ ? "for 5 s" : "in the first 5 s") + " (peak " + DbfsText(peak_) +
                     ", RMS " + DbfsText(rms) + ")";
  Restart();
  return text;
}

}  // namespace zelvoran::dsp
