// The board's stream. The GPS pulse marks each UTC second; half a second before it the
// level/NMEA message names that second, so the receiver pairs the two.
#include "board/dsp_program.h"

#include <cmath>

namespace zelvoran::board {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;
constexpr int kNmeaLeadMs = 500;
constexpr int kPulseWidthMs = 100;  // timing the wrong edge puts the PPS this much late
constexpr uint8_t kPulseLevel = 200;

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
    : setup_(setup), nowMs_(setup.startMs), noise_(setup.noiseSeed != 0 ? setup.noiseSeed : 1) {}

void DspProgram::RunMillisecond(std::vector<uint8_t>& line) {
  const int64_t inSecond = Mod(nowMs_, 1000);
  const bool wrongEdge = ppsInverted_ != setup_.gpsPulseInverted;
  if (inSecond == 1000 - kNmeaLeadMs) SendLevelMessage(line);
  if (inSecond == (wrongEdge ? kPulseWidthMs : 0)) SendPpsMessage(line);
  PutEscaped(line, NoiseSample());
  ++nowMs_;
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
