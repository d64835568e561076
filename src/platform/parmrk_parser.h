// Undoes the kernel's parity marking of a tty read: "\377\377" is a data byte 0xFF,
// "\377\0\0" a break, "\377\0X" a byte X received with a framing or parity error.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelvoran {

class ParmrkParser {
 public:
  // Calls data(byte), lineBreak() or lineError() for each element, in order; a marking cut
  // between two reads is carried over.
  template <class Data, class Break, class Error>
  void Feed(const uint8_t* bytes, size_t count, Data data, Break lineBreak, Error lineError) {
    for (size_t i = 0; i < count; ++i) {
      const uint8_t b = bytes[i];
      switch (state_) {
        case State::kData:
          if (b == 0xFF) {
            state_ = State::kMark;
          } else {
            data(b);
          }
          break;
        case State::kMark:
          if (b == 0xFF) {
            data(b);
            state_ = State::kData;
          } else if (b == 0x00) {
            state_ = State::kMarkZero;
          } else {  // not a marking the kernel writes: keep both bytes
            data(0xFF);
            data(b);
            state_ = State::kData;
          }
          break;
        case State::kMarkZero:
          if (b == 0x00) {
            lineBreak();
          } else {
            lineError();
          }
          state_ = State::kData;
          break;
      }
    }
  }

 private:
  enum class State { kData, kMark, kMarkZero };
  State state_ = State::kData;
};

}  // namespace zelvoran
