// Command bodies, byte by byte, big-endian.
#include "link/commands.h"

#include <array>
#include <cmath>

#include "link/frame_codec.h"
#include "link/protocol.h"
#include "texts/number_text.h"

namespace zelvoran {

uint8_t ThresholdByte(long double thresholdDb) {
  return static_cast<uint8_t>(static_cast<uint64_t>(Round(thresholdDb * 4)) & 0xFFu);
}

CoefficientBytes CoefficientToBytes(long double value) {
  const long double scaled = std::trunc(value * 8388608.0L);
  // Held to the 32-bit range first, so that a wild value cannot overflow the conversion.
  const long double held = std::fmax(std::fmin(scaled, 2147483647.0L), -2147483648.0L);
  const auto bits = static_cast<uint32_t>(static_cast<int32_t>(std::isnan(held) ? 0 : held));
  return {static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8),
          static_cast<uint8_t>(bits)};
}

void SendGain(ReceiverSettings& settings, LinkState& link, SerialPorts& ports, uint8_t gain) {
  settings.CodecGain = gain;
  const uint8_t body[] = {kGainCommand, gain};
  SendFrame(link, ports, body, sizeof body);
}

void SendThreshold(ReceiverSettings& settings, LinkState& link, SerialPorts& ports,
                   long double thresholdDb) {
  settings.Threshold = thresholdDb;
  const uint8_t body[] = {kThresholdCommand, ThresholdByte(thresholdDb)};
  SendFrame(link, ports, body, sizeof body);
}

void SendPpsPolarity(LinkState& s, SerialPorts& ports, bool inverted) {
  const uint8_t body[] = {kPpsPolarityCommand, static_cast<uint8_t>(inverted ? 1 : 0)};
  SendFrame(s, ports, body, sizeof body);
}

namespace {

constexpr uint8_t kCoefficientBodyLength = kCoefficientCommandLength;

std::array<uint8_t, kCoefficientBodyLength> CoefficientBody(uint8_t index, long double value) {
  const CoefficientBytes v = CoefficientToBytes(value);
  return {kCoefficientCommand, index, v.high, v.middle, v.low};
}

}  // namespace

void SendCoefficient(LinkState& s, SerialPorts& ports, uint8_t index, long double value) {
  const auto body = CoefficientBody(index, value);
  SendFrame(s, ports, body.data(), kCoefficientBodyLength);
}

bool SendCoefficients(LinkState& s, SerialPorts& ports, std::span<const long double> values) {
  size_t lineBytes = 0;
  for (size_t i = 0; i < values.size(); ++i) {
    const auto body = CoefficientBody(static_cast<uint8_t>(i), values[i]);
    lineBytes += EncodedFrameLength(body.data(), kCoefficientBodyLength);
  }
  if (!MakeRoom(s, ports, lineBytes)) return false;
  for (size_t i = 0; i < values.size(); ++i) {
    SendCoefficient(s, ports, static_cast<uint8_t>(i), values[i]);
  }
  return true;
}

}  // namespace zelvoran
