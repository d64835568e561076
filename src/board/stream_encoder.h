// The board's line format, shared by the board stand-in and the software board: escaped
// frames of four-byte messages between raw samples, framed commands from the PC, and the
// encoding of a moment into a detection message that the receiver's formulas give back.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelvoran::board {

// Appends `b` as it goes on the line: 0xC0 and 0xDB escaped.
void PutEscaped(std::vector<uint8_t>& line, uint8_t b);

// Type 0: input level in quarter dB (255: overload) and the UTC second of day it names.
void PutLevelMessage(std::vector<uint8_t>& line, uint8_t level, uint32_t secondOfDay);
// Type 2: the codec sample (13 bits) and 1/256 position of the PPS edge, and the pulse level.
void PutPpsMessage(std::vector<uint8_t>& line, uint16_t sampleIndex, uint8_t fraction,
                   uint8_t pulseLevel);

// What the detector reports for one sweep: the fields of a detection message.
struct DetectionReport {
  int64_t sendMs;        // board millisecond at which the message goes out
  uint16_t sampleIndex;  // 13-bit codec sample index
  int8_t correction;     // 1/256 of a sample
  uint8_t level;         // quarter dB
};
void PutDetectionMessage(std::vector<uint8_t>& line, const DetectionReport& report);

// The detection message for a sweep that passed the dial frequency `atDial` seconds after the
// board's first midnight (not wrapped to the day), on a codec whose sample counter stood at
// `codecPhaseSamples` at that midnight and runs at exactly 8000 per UTC second. The receiver
// turns it back into `atDial` from the PPS message of the second it arrives in; `sendMs` is the
// earliest millisecond that second allows, no sooner than `latencyMs` after the sweep.
DetectionReport EncodeDetection(double atDial, double codecPhaseSamples, double levelDb,
                                int latencyMs);

// The PPS message fields of an edge on that codec.
uint16_t PpsSampleIndex(double codecPhaseSamples);
uint8_t PpsFraction(double codecPhaseSamples);

// Undoes the PC's framing and escaping: whole command bodies, type byte first.
class CommandReader {
 public:
  static constexpr size_t kLongest = 5;
  struct Command {
    std::array<uint8_t, kLongest> body{};
    size_t size = 0;
  };
  // Feeds one line byte; true when it completed a command, then in `command`.
  bool Feed(uint8_t b, Command& command);

 private:
  Command building_;
  bool inFrame_ = false;
  bool escape_ = false;
};

}  // namespace zelvoran::board
