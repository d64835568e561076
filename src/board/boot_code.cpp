// Records are (space, address, count, words of 3 bytes); L records fill two words an address.
#include "board/boot_code.h"

#include <cmath>
#include <cstdlib>

namespace zelvoran::board {
namespace {

constexpr uint32_t kBootBaud = 1200;
constexpr uint32_t kProgramBaud = 19200;
constexpr uint8_t kStart = 4;
constexpr uint8_t kFinish = 5;
constexpr uint8_t kLong = 3;

uint32_t Word16(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t{b[at]} << 8) | b[at + 1];
}

}  // namespace

uint8_t Garbled(uint8_t b) {
  return static_cast<uint8_t>((b * 37u + 0x5Bu) ^ 0xA6u);
}

void BootCode::LineChanged(const LineState& line) {
  const bool asserted = line.dtr && line.rts;
  if (asserted) {
    resetHeld_ = true;
  } else if (resetHeld_ && !line.dtr && !line.rts) {
    resetHeld_ = false;
    mode_ = Mode::kAwaitDivider;
    pending_.clear();
  }
}

uint32_t BootCode::ListenBaud() const {
  switch (mode_) {
    case Mode::kAwaitDivider:
      return kBootBaud;
    case Mode::kRecords:
      return static_cast<uint32_t>(std::lround(625000.0 / (divider_ + 1)));
    default:
      return kProgramBaud;
  }
}

bool BootCode::Hears(uint32_t lineBaud) const {
  const double listen = ListenBaud();
  return std::fabs(static_cast<double>(lineBaud) - listen) <= listen * 0.03;
}

BootCode::Answer BootCode::Receive(const uint8_t* data, size_t count, uint32_t lineBaud) {
  Answer answer;
  for (size_t i = 0; i < count; ++i) Take(Hears(lineBaud) ? data[i] : Garbled(data[i]), answer);
  return answer;
}

void BootCode::Take(uint8_t b, Answer& answer) {
  if (mode_ == Mode::kAwaitDivider) {
    pending_.push_back(b);
    if (pending_.size() == 2) {
      divider_ = static_cast<uint16_t>(Word16(pending_, 0));
      pending_.clear();
      mode_ = Mode::kRecords;
      answer.lineBreak = true;
    }
    return;
  }
  if (mode_ != Mode::kRecords) return;
  pending_.push_back(b);
  const uint8_t kind = pending_[0];
  if (kind == kFinish) {
    pending_.clear();
    mode_ = Mode::kFinished;
    return;
  }
  if (kind == kStart) {
    if (pending_.size() < 3) return;
    entry_ = static_cast<uint16_t>(Word16(pending_, 1));
    pending_.clear();
    mode_ = Mode::kProgram;
    answer.acknowledge = true;
    answer.started = true;
    return;
  }
  if (kind > kLong) {  // no such memory space: the boot code waits for the next record
    pending_.clear();
    return;
  }
  if (pending_.size() < 5) return;
  const uint32_t address = Word16(pending_, 1);
  const uint32_t addresses = Word16(pending_, 3);
  const size_t words = addresses * (kind == kLong ? 2u : 1u);
  if (pending_.size() < 5 + 3 * words) return;
  std::vector<uint32_t>& memory = memory_[kind];
  for (size_t w = 0; w < words; ++w) {
    const size_t at = 5 + 3 * w;
    const uint32_t word =
        (uint32_t{pending_[at]} << 16) | (uint32_t{pending_[at + 1]} << 8) | pending_[at + 2];
    const size_t cell = kind == kLong ? ((address + w / 2) % kMemoryWords) * 2 + w % 2
                                      : (address + w) % kMemoryWords;
    memory[cell] = word;
  }
  pending_.clear();
}

}  // namespace zelvoran::board
