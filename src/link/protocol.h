// The board's serial line as both ends speak it: the framing bytes, the message and command
// types with their body lengths, the codec's sample clock and the fixed delays the receiver
// takes off every time it derives. The receiver, the board stand-in and the software board
// all use these names, so the two sides cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelvoran {

// Framing: 0xC0 starts a frame; 0xC0 and 0xDB inside a body go as 0xDB 0xDC and 0xDB 0xDD.
constexpr uint8_t kFrameStart = 0xC0;
constexpr uint8_t kEscape = 0xDB;
constexpr uint8_t kEscapedFrameStart = 0xDC;
constexpr uint8_t kEscapedEscape = 0xDD;

// Messages from the board: a type byte after the frame start, then four body bytes.
constexpr uint8_t kLevelMessage = 0;      // input level and the NMEA second of day
constexpr uint8_t kDetectionMessage = 1;  // a sweep heard
constexpr uint8_t kPpsMessage = 2;        // a PPS edge on the codec's sample clock
constexpr size_t kMessageBodyLength = 4;

// Commands to the board: the type byte leads the body.
constexpr uint8_t kGainCommand = 0;         // codec gain in steps of 1.5 dB
constexpr uint8_t kThresholdCommand = 1;    // detection threshold in quarter dB
constexpr uint8_t kPpsPolarityCommand = 2;  // 1 = inverted pulse
constexpr uint8_t kCoefficientCommand = 3;  // index, then a 24-bit fraction, high byte first
constexpr size_t kShortCommandLength = 2;
constexpr size_t kCoefficientCommandLength = 5;

constexpr size_t CommandLength(uint8_t type) {
  return type == kCoefficientCommand ? kCoefficientCommandLength : kShortCommandLength;
}

// The codec runs at 8000 samples a second; the board counts them in 13 bits and places an
// edge inside its sample in 1/256 steps. The NMEA second of day has 17 bits.
constexpr int kCodecRate = 8000;
constexpr uint32_t kSampleIndexMask = 0x1FFF;
constexpr uint32_t kSecondOfDayMask = 0x1FFFF;
constexpr int kFractionSteps = 256;

// Fixed delays: the detector's processing (399 codec samples), the PPS timing (18 samples)
// and the raw amplitude stream, which runs 31 ms behind the audio.
constexpr int kDetectDelaySamples = 399;
constexpr int kPpsDelaySamples = 18;
constexpr int kRawDelayMs = 31;

}  // namespace zelvoran
