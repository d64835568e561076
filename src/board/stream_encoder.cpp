// Escaping, message bodies and the command frames of the board's line.
#include "board/stream_encoder.h"

#include <algorithm>
#include <cmath>

namespace zelvoran::board {
namespace {

// The receiver's fixed detection offsets, which the board's timing must match.
constexpr double kDetectDelay = 0.049875;
constexpr double kPpsSamples = 18;

void PutMessage(std::vector<uint8_t>& line, uint8_t type, const uint8_t (&body)[4]) {
  line.push_back(0xC0);
  PutEscaped(line, type);
  for (uint8_t b : body) PutEscaped(line, b);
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

void PutLevelMessage(std::vector<uint8_t>& line, uint8_t level, uint32_t secondOfDay) {
  const uint8_t body[4] = {level, static_cast<uint8_t>((secondOfDay >> 16) & 1),
                           static_cast<uint8_t>(secondOfDay >> 8),
                           static_cast<uint8_t>(secondOfDay)};
  PutMessage(line, 0, body);
}

void PutPpsMessage(std::vector<uint8_t>& line, uint16_t sampleIndex, uint8_t fraction,
                   uint8_t pulseLevel) {
  const uint8_t body[4] = {static_cast<uint8_t>((sampleIndex >> 8) & 0x1F),
                           static_cast<uint8_t>(sampleIndex), fraction, pulseLevel};
  PutMessage(line, 2, body);
}

void PutDetectionMessage(std::vector<uint8_t>& line, const DetectionReport& r) {
  const uint8_t body[4] = {static_cast<uint8_t>((r.sampleIndex >> 8) & 0x1F),
                           static_cast<uint8_t>(r.sampleIndex), r.level,
                           static_cast<uint8_t>(r.correction)};
  PutMessage(line, 1, body);
}

uint16_t PpsSampleIndex(double codecPhaseSamples) {
  return static_cast<uint16_t>(std::fmod(std::floor(codecPhaseSamples), 8000.0));
}

uint8_t PpsFraction(double codecPhaseSamples) {
  return static_cast<uint8_t>((codecPhaseSamples - std::floor(codecPhaseSamples)) * 256.0);
}

// The receiver computes PpsTime - 0.049875 + d/8000 + v/2048000 - (fraction - 18)/8000 from
// the PPS second before the message: d and v are chosen so that this is the sweep's moment.
DetectionReport EncodeDetection(double atDial, double codecPhaseSamples, double levelDb,
                                int latencyMs) {
  const double phase = codecPhaseSamples;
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
      std::max(static_cast<int64_t>(std::ceil(atDial * 1000)) + latencyMs, second * 1000);
  report.sampleIndex = static_cast<uint16_t>((ppsIndex + d) % 8000);
  report.correction = static_cast<int8_t>(v);
  const double quarterDb = std::round(levelDb * 4);
  report.level = static_cast<uint8_t>(quarterDb > 255 ? 255 : quarterDb < 0 ? 0 : quarterDb);
  return report;
}

bool CommandReader::Feed(uint8_t b, Command& command) {
  if (b == 0xC0) {
    building_.size = 0;
    inFrame_ = true;
    escape_ = false;
    return false;
  }
  if (b == 0xDB) {
    escape_ = true;
    return false;
  }
  if (escape_) {
    b = b == 0xDC ? 0xC0 : b == 0xDD ? 0xDB : b;
    escape_ = false;
  }
  if (!inFrame_) return false;
  building_.body[building_.size++] = b;
  if (building_.size < CommandLength(building_.body[0])) return false;
  inFrame_ = false;
  command = building_;
  return true;
}

}  // namespace zelvoran::board
