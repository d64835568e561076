// The board's stream. The GPS pulse marks each UTC second; half a second before it the
// level/NMEA message names that second, so the receiver pairs the two.
#include "board/dsp_program.h"

#include <algorithm>
#include <cmath>

namespace zelvoran::board {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;
constexpr int kNmeaLeadMs = 500;
constexpr int kPulseWidthMs = 100;  // timing the wrong edge puts the PPS this much late
constexpr uint8_t kPulseLevel = 200;
constexpr double kSweepKHzPerSecond = 100;
constexpr int kPassbandMs = 30;  // a sweep crosses the 3 kHz audio passband in 30 ms
constexpr int kRawDelayMs = 31;  // the raw stream runs this much behind the audio
constexpr int kReportLatencyMs = 20;

int64_t Mod(int64_t a, int64_t m) {
  return ((a % m) + m) % m;
}

}  // namespace

DspProgram::DspProgram(const BoardSetup& setup)
    : setup_(setup), nowMs_(setup.startMs), noise_(setup.noiseSeed != 0 ? setup.noiseSeed : 1) {
  const double start = static_cast<double>(setup.startMs) / 1000;
  for (size_t i = 0; i < setup_.scenario.sounders.size(); ++i) {
    nextReport_.push_back(FirstSweepAfter(i, start));
    nextRaw_.push_back(FirstSweepAfter(i, start - 1));
  }
}

void DspProgram::SkipMs(int64_t ms) {
  if (ms <= 0) return;
  nowMs_ += ms;
  const double now = static_cast<double>(nowMs_) / 1000;
  for (size_t i = 0; i < nextReport_.size(); ++i) {
    nextReport_[i] = FirstSweepAfter(i, now);
    nextRaw_[i] = FirstSweepAfter(i, now - 1);
  }
}

int64_t DspProgram::FirstSweepAfter(size_t i, double seconds) const {
  const Sounder& s = setup_.scenario.sounders[i];
  const double first = s.chirp + s.delay + setup_.scenario.dialKHz / kSweepKHzPerSecond;
  return static_cast<int64_t>(std::ceil((seconds - first) / s.period));
}

double DspProgram::SweepAtDial(size_t i, int64_t k) const {
  const Sounder& s = setup_.scenario.sounders[i];
  return static_cast<double>(k) * s.period + s.chirp + s.delay +
         setup_.scenario.dialKHz / kSweepKHzPerSecond;
}

bool DspProgram::Heard(size_t i, int64_t k) const {
  const double heard = setup_.scenario.sounders[i].heard;
  if (heard >= 1) return true;
  uint64_t x = (static_cast<uint64_t>(k) << 8) ^ (i + 1) ^ 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  return static_cast<double>(x >> 11) / 9007199254740992.0 < heard;
}

DetectionReport DspProgram::ReportFor(double atDial, double strength) const {
  return EncodeDetection(atDial, setup_.codecPhaseSamples, strength, kReportLatencyMs);
}

void DspProgram::RunMillisecond(std::vector<uint8_t>& line) {
  const int64_t inSecond = Mod(nowMs_, 1000);
  const bool wrongEdge = ppsInverted_ != setup_.gpsPulseInverted;
  if (inSecond == 1000 - kNmeaLeadMs) SendLevelMessage(line);
  if (inSecond == (wrongEdge ? kPulseWidthMs : 0)) SendPpsMessage(line);
  SendDetections(line);
  const int sample = NoiseSample() + SweepAmplitude();
  PutEscaped(line, static_cast<uint8_t>(sample > 255 ? 255 : sample));
  ++nowMs_;
}

void DspProgram::SendDetections(std::vector<uint8_t>& line) {
  for (size_t i = 0; i < nextReport_.size(); ++i) {
    const double atDial = SweepAtDial(i, nextReport_[i]);
    if (static_cast<double>(nowMs_) < atDial * 1000) continue;
    const Sounder& s = setup_.scenario.sounders[i];
    const DetectionReport report = ReportFor(atDial, s.strength);
    if (Heard(i, nextReport_[i]) && report.level >= threshold_) pending_.push_back(report);
    ++nextReport_[i];
  }
  for (size_t p = 0; p < pending_.size();) {
    const DetectionReport& r = pending_[p];
    if (r.sendMs > nowMs_) {
      ++p;
      continue;
    }
    PutDetectionMessage(line, r);
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(p));
  }
}

// The sweep's tone while it crosses the audio passband, in the raw stream's delayed time.
int DspProgram::SweepAmplitude() {
  int amplitude = 0;
  const double audioMs = static_cast<double>(nowMs_ - kRawDelayMs);
  for (size_t i = 0; i < nextRaw_.size(); ++i) {
    double startMs = SweepAtDial(i, nextRaw_[i]) * 1000;
    while (audioMs >= startMs + kPassbandMs) {
      ++nextRaw_[i];
      startMs = SweepAtDial(i, nextRaw_[i]) * 1000;
    }
    if (audioMs >= startMs && Heard(i, nextRaw_[i])) {
      amplitude += static_cast<int>(setup_.scenario.sounders[i].strength * 4);
    }
  }
  return amplitude;
}

void DspProgram::SendLevelMessage(std::vector<uint8_t>& line) {
  // The input level follows the codec gain: 20 dB of noise at 0 dB gain.
  const int quarterDb = 80 + 6 * gain_;
  const uint8_t level = quarterDb > 254 ? 255 : static_cast<uint8_t>(quarterDb);
  const auto second = static_cast<uint32_t>(Mod(nowMs_ / 1000 + 1, 86400));
  PutLevelMessage(line, level, second);
}

void DspProgram::SendPpsMessage(std::vector<uint8_t>& line) {
  // The codec runs free of UTC: the edge falls at a fixed phase of its sample counter.
  const double samples =
      static_cast<double>(Mod(nowMs_, kMsPerDay)) * 8.0 + setup_.codecPhaseSamples;
  PutPpsMessage(line, PpsSampleIndex(samples), PpsFraction(samples), kPulseLevel);
}

uint8_t DspProgram::NoiseSample() {
  noise_ ^= noise_ << 13;
  noise_ ^= noise_ >> 17;
  noise_ ^= noise_ << 5;
  const int floor = 24 + 3 * gain_;
  const int sample = floor + static_cast<int>(noise_ % 17u) - 8;
  return static_cast<uint8_t>(sample < 0 ? 0 : sample > 255 ? 255 : sample);
}

void DspProgram::Receive(const uint8_t* data, size_t count) {
  CommandReader::Command command;
  for (size_t i = 0; i < count; ++i) {
    if (commands_.Feed(data[i], command)) Obey(command);
  }
}

void DspProgram::Obey(const CommandReader::Command& command) {
  const auto& body = command.body;
  switch (body[0]) {
    case 0:
      gain_ = body[1];
      break;
    case 1:
      threshold_ = body[1];
      break;
    case 2:
      ppsInverted_ = body[1] != 0;
      break;
    case 3:
      if (body[1] < coefficients_.size()) {
        const uint32_t raw = (uint32_t{body[2]} << 16) | (uint32_t{body[3]} << 8) | body[4];
        coefficients_[body[1]] = static_cast<int32_t>(raw << 8) >> 8;  // sign of bit 23
      }
      break;
    default:
      break;  // unknown command: the board ignores the frame
  }
}

}  // namespace zelvoran::board
