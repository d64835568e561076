// What the DSP program on the board sends and obeys, one millisecond of board time at a
// time: the raw amplitude stream, the level/NMEA and PPS messages, and the commands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelvoran::board {

struct BoardSetup {
  int64_t startMs = 0;                // UTC millisecond of day the board starts at
  double codecPhaseSamples = 3217.4;  // codec sample counter at UTC midnight, in samples
  bool gpsPulseInverted = false;      // polarity of the GPS receiver's pulse
  uint32_t noiseSeed = 12345;
};

class DspProgram {
 public:
  explicit DspProgram(const BoardSetup& setup);

  // Appends the line bytes of the next millisecond to `line`.
  void RunMillisecond(std::vector<uint8_t>& line);

  // Bytes from the PC: framed commands.
  void Receive(const uint8_t* data, size_t count);

  int64_t nowMs() const { return nowMs_; }  // board UTC ms, not wrapped to the day
  uint8_t gain() const { return gain_; }
  uint8_t thresholdQuarterDb() const { return threshold_; }
  bool ppsInverted() const { return ppsInverted_; }
  const std::array<int32_t, 16>& coefficients() const { return coefficients_; }

 private:
  void SendMessage(std::vector<uint8_t>& line, uint8_t type, const uint8_t (&body)[4]);
  void SendLevelMessage(std::vector<uint8_t>& line);
  void SendPpsMessage(std::vector<uint8_t>& line);
  uint8_t NoiseSample();
  void Obey(const std::vector<uint8_t>& command);

  BoardSetup setup_;
  int64_t nowMs_;
  uint32_t noise_;
  uint8_t gain_ = 0;
  uint8_t threshold_ = 60;
  bool ppsInverted_ = false;
  std::array<int32_t, 16> coefficients_{};
  // Command decoder.
  std::vector<uint8_t> command_;
  bool inFrame_ = false;
  bool escape_ = false;
};

// Appends `b` as it goes on the line: 0xC0 and 0xDB escaped.
void PutEscaped(std::vector<uint8_t>& line, uint8_t b);

}  // namespace zelvoran::board
