// Cuts the bytes of a serial GPS into sentences, each with the time its '$' arrived: the
// start of a sentence is what follows the PPS edge by a fixed latency, its end depends on
// the baud rate and the sentence's length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zelvoran::dsp {

class NmeaLines {
 public:
  // Longer than any sentence (82 characters); a longer line is noise and is dropped.
  static constexpr size_t kLongest = 128;

  // `arrival`: when these bytes were read. Calls take(sentence, startArrival) for each
  // complete line starting with '$', without its CR LF.
  template <typename Take>
  void Feed(const uint8_t* data, size_t count, double arrival, Take&& take) {
    for (size_t i = 0; i < count; ++i) {
      const char c = static_cast<char>(data[i]);
      if (c == '$') {
        length_ = 0;
        start_ = arrival;
        inside_ = true;
      }
      if (!inside_) continue;
      if (c == '\r' || c == '\n') {
        inside_ = false;
        take(std::string_view(line_.data(), length_), start_);
      } else if (length_ == kLongest) {
        inside_ = false;
      } else {
        line_[length_++] = c;
      }
    }
  }

 private:
  std::array<char, kLongest> line_{};
  size_t length_ = 0;
  double start_ = 0;
  bool inside_ = false;
};

}  // namespace zelvoran::dsp
