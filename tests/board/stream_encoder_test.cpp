// The board's line format shared by the stand-in and the software board: a moment encoded in a
// detection message comes back from the receiver's formula, whatever the codec's phase and
// wherever in the second it falls; commands come out of their framing and escaping.
#include "board/stream_encoder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zelvoran::board {
namespace {

// The receiver's formula with the PPS message of the second the detection arrives in.
double Decode(const DetectionReport& r, double phase) {
  const auto second = static_cast<double>(r.sendMs / 1000);
  int d = r.sampleIndex - PpsSampleIndex(phase);
  if (d < 0) d += 8000;
  return second - 0.049875 + d / 8000.0 + r.correction / 2048000.0 -
         (PpsFraction(phase) / 256.0 - 18) / 8000;
}

TEST(StreamEncoderTest, DetectionsComeBackAtTheirMoment) {
  const double moments[] = {100.0, 100.5, 100.9499, 100.95013, 100.99999, 101.0499, 86399.98};
  const double phases[] = {0, 3217.4, 7999.99};
  for (double phase : phases) {
    for (double at : moments) {
      const DetectionReport r = EncodeDetection(at, phase, 30, 20);
      EXPECT_NEAR(Decode(r, phase), at, 0.5 / 2048000 + 1e-9) << at << " at phase " << phase;
      EXPECT_GE(static_cast<double>(r.sendMs), std::ceil(at * 1000) + 20) << at;
      EXPECT_LT(r.sampleIndex, 8000) << at;
    }
  }
}

TEST(StreamEncoderTest, CommandsComeOutOfTheirFrames) {
  // Threshold, a coefficient with an escaped 0xC0, a frame cut short by a new one, noise.
  const std::vector<uint8_t> line = {0x55, 0xC0, 0x01, 0x3C, 0xC0, 0x03, 0x00, 0xDB,
                                     0xDC, 0x00, 0x00, 0xC0, 0x00, 0xC0, 0x02, 0x01};
  std::vector<std::vector<uint8_t>> got;
  CommandReader reader;
  CommandReader::Command command;
  for (uint8_t b : line) {
    if (reader.Feed(b, command))
      got.emplace_back(command.body.begin(), command.body.begin() + command.size);
  }
  const std::vector<std::vector<uint8_t>> expected = {
      {0x01, 0x3C}, {0x03, 0x00, 0xC0, 0x00, 0x00}, {0x02, 0x01}};
  EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace zelvoran::board
