// What the DSP program on the board sends and obeys, one millisecond of board time at a
// time: the raw amplitude stream, the level/NMEA and PPS messages, and the commands.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "board/scenario.h"
#include "board/stream_encoder.h"

namespace zelvoran::board {

struct BoardSetup {
  int64_t startMs = 0;                // UTC millisecond of day the board starts at
  double codecPhaseSamples = 3217.4;  // codec sample counter at UTC midnight, in samples
  bool gpsPulseInverted = false;      // polarity of the GPS receiver's pulse
  uint32_t noiseSeed = 12345;
  Scenario scenario = DefaultScenario();
};

class DspProgram {
 public:
  explicit DspProgram(const BoardSetup& setup);

  // Appends the line bytes of the next millisecond to `line`.
  void RunMillisecond(std::vector<uint8_t>& line);

  // Lets `ms` milliseconds of board time pass without a byte sent.
  void SkipMs(int64_t ms);

  // Bytes from the PC: framed commands.
  void Receive(const uint8_t* data, size_t count);

  int64_t nowMs() const { return nowMs_; }  // board UTC ms, not wrapped to the day
  uint8_t gain() const { return gain_; }
  uint8_t thresholdQuarterDb() const { return threshold_; }
  bool ppsInverted() const { return ppsInverted_; }
  const std::array<int32_t, 16>& coefficients() const { return coefficients_; }

  // The moment (seconds since the board's first midnight) sweep k of sounder i passes the
  // dial frequency, and whether the board hears it at all.
  double SweepAtDial(size_t i, int64_t k) const;
  bool Heard(size_t i, int64_t k) const;
  // The detection message that makes the receiver's formulas give back `atDial` exactly.
  DetectionReport ReportFor(double atDial, double strength) const;

 private:
  void SendLevelMessage(std::vector<uint8_t>& line);
  void SendPpsMessage(std::vector<uint8_t>& line);
  uint8_t NoiseSample();
  int SweepAmplitude();
  void SendDetections(std::vector<uint8_t>& line);
  int64_t FirstSweepAfter(size_t i, double seconds) const;
  void Obey(const CommandReader::Command& command);

  BoardSetup setup_;
  int64_t nowMs_;
  uint32_t noise_;
  uint8_t gain_ = 0;
  uint8_t threshold_ = 60;
  bool ppsInverted_ = false;
  std::array<int32_t, 16> coefficients_{};
  // Per sounder: the next sweep to report, and the next sweep to put into the raw stream.
  std::vector<int64_t> nextReport_;
  std::vector<int64_t> nextRaw_;
  std::vector<DetectionReport> pending_;
  CommandReader commands_;
};

}  // namespace zelvoran::board
