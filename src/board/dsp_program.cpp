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
// The receiver's fixed detection offsets, which the board's timing must match.
constexpr double kDetectDelay = 0.049875;
constexpr double kPpsSamples = 18;

int64_t Mod(int64_t a, int64_t m) {
  return ((a % m) + m) % m;
}

size_t CommandLength(uint8_t type) {
  return type == 3 ? 5 : 2;
}

}  // namespace

void PutEscaped(std::vector<uint8_t>& line, uint8_t b) {
  if (b == 0xC0) {
    line.push_back(0xDB);
    line.push_back(0xDC);
  } else if (b == 0xDB) {
    line.push_back(0xDB);
    line.push_back(0xDD);
  } else {
    line.push_back(b);
  }
}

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

// The receiver computes PpsTime - 0.049875 + d/8000 + v/2048000 - (fraction - 18)/8000 from
// the PPS second before the message: d and v are chosen so that this is the sweep's moment.
DetectionReport DspProgram::ReportFor(double atDial, double strength) const {
  const double phase = setup_.codecPhaseSamples;
  const double ppsFraction = std::floor((phase - std::floor(phase)) * 256) / 256;
  const auto ppsIndex = static_cast<int64_t>(std::fmod(std::floor(phase), 8000.0));
  int64_t second =
      static_cast<int64_t>(std::floor(atDial + kDetectDelay + (ppsFraction - kPpsSamples) / 8000));
  const double x =
      (atDial - static_cast<double>(second) + kDetectDelay) * 8000 + ppsFraction - kPpsSamples;
  int64_t d = static_cast<int64_t>(std::floor(x + 0.5));
  int64_t v = std::llround((x - static_cast<double>(d)) * 256);
  if (v > 127) {
    v -= 256;
    ++d;
  }
  if (d >= 8000) {
    d -= 8000;
    ++second;
  }
  DetectionReport report;
  report.sendMs =
      std::max(static_cast<int64_t>(std::ceil(atDial * 1000)) + kReportLatencyMs, second * 1000);
  report.sampleIndex = static_cast<uint16_t>((ppsIndex + d) % 8000);
  report.correction = static_cast<int8_t>(v);
  const double quarterDb = std::round(strength * 4);
  report.level = static_cast<uint8_t>(quarterDb > 255 ? 255 : quarterDb < 0 ? 0 : quarterDb);
  return report;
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
    const uint8_t body[4] = {static_cast<uint8_t>((r.sampleIndex >> 8) & 0x1F),
                             static_cast<uint8_t>(r.sampleIndex), r.level,
                             static_cast<uint8_t>(r.correction)};
    SendMessage(line, 1, body);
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

void DspProgram::SendMessage(std::vector<uint8_t>& line, uint8_t type, const uint8_t (&body)[4]) {
  line.push_back(0xC0);
  PutEscaped(line, type);
  for (uint8_t b : body) PutEscaped(line, b);
}

void DspProgram::SendLevelMessage(std::vector<uint8_t>& line) {
  // The input level follows the codec gain: 20 dB of noise at 0 dB gain.
  const int quarterDb = 80 + 6 * gain_;
  const uint8_t level = quarterDb > 254 ? 255 : static_cast<uint8_t>(quarterDb);
  const auto second = static_cast<uint32_t>(Mod(nowMs_ / 1000 + 1, 86400));
  const uint8_t body[4] = {level, static_cast<uint8_t>((second >> 16) & 1),
                           static_cast<uint8_t>(second >> 8), static_cast<uint8_t>(second)};
  SendMessage(line, 0, body);
}

void DspProgram::SendPpsMessage(std::vector<uint8_t>& line) {
  // The codec runs free of UTC: the edge falls at a fixed phase of its sample counter.
  const double samples =
      static_cast<double>(Mod(nowMs_, kMsPerDay)) * 8.0 + setup_.codecPhaseSamples;
  const double whole = std::floor(samples);
  const auto index = static_cast<uint32_t>(std::fmod(whole, 8000.0));
  const auto fraction = static_cast<uint8_t>((samples - whole) * 256.0);
  const uint8_t body[4] = {static_cast<uint8_t>((index >> 8) & 0x1F), static_cast<uint8_t>(index),
                           fraction, kPulseLevel};
  SendMessage(line, 2, body);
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
  for (size_t i = 0; i < count; ++i) {
    uint8_t b = data[i];
    if (b == 0xC0) {
      command_.clear();
      inFrame_ = true;
      escape_ = false;
      continue;
    }
    if (b == 0xDB) {
      escape_ = true;
      continue;
    }
    if (escape_) {
      b = b == 0xDC ? 0xC0 : b == 0xDD ? 0xDB : b;
      escape_ = false;
    }
    if (!inFrame_) continue;
    command_.push_back(b);
    if (command_.size() == CommandLength(command_[0])) {
      Obey(command_);
      inFrame_ = false;
    }
  }
}

void DspProgram::Obey(const std::vector<uint8_t>& command) {
  switch (command[0]) {
    case 0:
      gain_ = command[1];
      break;
    case 1:
      threshold_ = command[1];
      break;
    case 2:
      ppsInverted_ = command[1] != 0;
      break;
    case 3:
      if (command[1] < coefficients_.size()) {
        const uint32_t raw =
            (uint32_t{command[2]} << 16) | (uint32_t{command[3]} << 8) | command[4];
        coefficients_[command[1]] = static_cast<int32_t>(raw << 8) >> 8;  // sign of bit 23
      }
      break;
    default:
      inFrame_ = false;
      break;  // unknown command: the board ignores the frame
  }
}

}  // namespace zelvoran::board
