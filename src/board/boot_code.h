// The board's boot code: after a line reset it waits for the rate divider at 1200 baud,
// answers it with a break, takes address-tagged records into its memories at the new rate,
// and answers the start command with one byte before the DSP program runs.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/comm_device.h"

namespace zelvoran::board {

constexpr uint32_t kMemoryWords = 65536;

class BootCode {
 public:
  enum class Mode { kProgram, kAwaitDivider, kRecords, kFinished };

  // What the boot code did with what it heard.
  struct Answer {
    bool lineBreak = false;
    bool acknowledge = false;  // one byte back, after the start command
    bool started = false;      // the DSP program runs from now on
  };

  // DTR and RTS asserted and then released restart the board into its boot code.
  void LineChanged(const LineState& line);
  Answer Receive(const uint8_t* data, size_t count, uint32_t lineBaud);

  Mode mode() const { return mode_; }
  // The rate the board listens at now: 1200 for the divider, then the divider's rate, and
  // 19200 for the DSP program.
  uint32_t ListenBaud() const;
  bool Hears(uint32_t lineBaud) const;
  uint16_t entry() const { return entry_; }
  // Words of memory space 0 (P), 1 (X), 2 (Y); space 3 (L) holds two words an address.
  const std::vector<uint32_t>& Memory(uint32_t space) const { return memory_[space]; }

 private:
  void Take(uint8_t b, Answer& answer);

  Mode mode_ = Mode::kProgram;
  bool resetHeld_ = false;
  uint16_t divider_ = 0;
  std::array<std::vector<uint32_t>, 4> memory_{
      std::vector<uint32_t>(kMemoryWords), std::vector<uint32_t>(kMemoryWords),
      std::vector<uint32_t>(kMemoryWords), std::vector<uint32_t>(2 * kMemoryWords)};
  std::vector<uint8_t> pending_;  // the bytes of the record or command being taken
  uint16_t entry_ = 0;
};

// What a byte sent at another rate than the listener's becomes on the line.
uint8_t Garbled(uint8_t b);

}  // namespace zelvoran::board
