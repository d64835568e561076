// Escaping, message bodies and the command frames of the board's line.
#include "board/stream_encoder.h"

#include <algorithm>
#include <cmath>

#include "link/frame_escape.h"
#include "link/protocol.h"

namespace zelvoran::board {
namespace {

// The receiver's fixed detection offsets, which the board's timing must match.
constexpr double kSamplesPerSecond = kCodecRate;
constexpr double kDetectDelay = kDetectDelaySamples / kSamplesPerSecond;
constexpr double kPpsSamples = kPpsDelaySamples;

void PutMessage(std::vector<uint8_t>& line, uint8_t type,
                const uint8_t (&body)[kMessageBodyLength]) {
  const uint8_t frame[1 + kMessageBodyLength] = {type, body[0], body[1], body[2], body[3]};
  EncodeFrame(frame, sizeof frame, [&line](uint8_t b) { line.push_back(b); });
}

}  // namespace

void PutEscaped(std::vector<uint8_t>& line, uint8_t b) {
  EscapeByte(b, [&line](uint8_t x) { line.push_back(x); });
}

void PutLevelMessage(std::vector<uint8_t>& line, uint8_t level, uint32_t secondOfDay) {
  const uint8_t body[kMessageBodyLength] = {level, static_cast<uint8_t>((secondOfDay >> 16) & 1),
                                            static_cast<uint8_t>(secondOfDay >> 8),
                                            static_cast<uint8_t>(secondOfDay)};
  PutMessage(line, kLevelMessage, body);
}

void PutPpsMessage(std::vector<uint8_t>& line, uint16_t sampleIndex, uint8_t fraction,
                   uint8_t pulseLevel) {
  const uint8_t body[kMessageBodyLength] = {
      static_cast<uint8_t>((sampleIndex >> 8) & (kSampleIndexMask >> 8)),
      static_cast<uint8_t>(sampleIndex), fraction, pulseLevel};
  PutMessage(line, kPpsMessage, body);
}

void PutDetectionMessage(std::vector<uint8_t>& line, const DetectionReport& r) {
  const uint8_t body[kMessageBodyLength] = {
      static_cast<uint8_t>((r.sampleIndex >> 8) & (kSampleIndexMask >> 8)),
      static_cast<uint8_t>(r.sampleIndex), r.level, static_cast<uint8_t>(r.correction)};
  PutMessage(line, kDetectionMessage, body);
}

uint16_t PpsSampleIndex(double codecPhaseSamples) {
  return static_cast<uint16_t>(std::fmod(std::floor(codecPhaseSamples), kSamplesPerSecond));
}

uint8_t PpsFraction(double codecPhaseSamples) {
  return static_cast<uint8_t>((codecPhaseSamples - std::floor(codecPhaseSamples)) * kFractionSteps);
}

// The receiver computes PpsTime - 0.049875 + d/8000 + v/2048000 - (fraction - 18)/8000 from
// the PPS second before the message: d and v are chosen so that this is the sweep's moment.
DetectionReport EncodeDetection(double atDial, double codecPhaseSamples, double levelDb,
                                int latencyMs) {
  const double phase = codecPhaseSamples;
  const double ppsFraction =
      std::floor((phase - std::floor(phase)) * kFractionSteps) / kFractionSteps;
  const auto ppsIndex = static_cast<int64_t>(std::fmod(std::floor(phase), kSamplesPerSecond));
  int64_t second = static_cast<int64_t>(
      std::floor(atDial + kDetectDelay + (ppsFraction - kPpsSamples) / kSamplesPerSecond));
  const double x = (atDial - static_cast<double>(second) + kDetectDelay) * kSamplesPerSecond +
                   ppsFraction - kPpsSamples;
  int64_t d = static_cast<int64_t>(std::floor(x + 0.5));
  int64_t v = std::llround((x - static_cast<double>(d)) * kFractionSteps);
  if (v > 127) {
    v -= kFractionSteps;
    ++d;
  }
  if (d >= kCodecRate) {
    d -= kCodecRate;
    ++second;
  }
  DetectionReport report;
  report.sendMs =
      std::max(static_cast<int64_t>(std::ceil(atDial * 1000)) + latencyMs, second * 1000);
  report.sampleIndex = static_cast<uint16_t>((ppsIndex + d) % kCodecRate);
  report.correction = static_cast<int8_t>(v);
  const double quarterDb = std::round(levelDb * 4);
  report.level = static_cast<uint8_t>(quarterDb > 255 ? 255 : quarterDb < 0 ? 0 : quarterDb);
  return report;
}

bool CommandReader::Feed(uint8_t b, Command& command) {
  switch (Unescape(b, escape_)) {
    case LineByte::FrameStart:
      building_.size = 0;
      inFrame_ = true;
      escape_ = false;
      return false;
    case LineByte::Escape:
      return false;
    case LineByte::Data:
      break;
  }
  if (!inFrame_) return false;
  building_.body[building_.size++] = b;
  if (building_.size < CommandLength(building_.body[0])) return false;
  inFrame_ = false;
  command = building_;
  return true;
}

}  // namespace zelvoran::board
