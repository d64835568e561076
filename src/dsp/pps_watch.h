// Watches the PPS channel for edges: when none is taken in a recording's first 5 s, or live
// for 5 s at a time, it says so once, with the channel and the level it carried meanwhile,
// so that a listener can tell a dead line from a pulse too weak or on the other channel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zelvoran::dsp {

class PpsWatch {
 public:
  PpsWatch(int rate, bool live, std::string channel);

  // The next `count` samples of the channel (stride apart).
  void Scan(const float* samples, size_t stride, size_t count);
  // An edge was taken.
  void EdgeTaken();
  // The line to say, once, when the time without an edge has run out; else empty.
  std::string NoticeDue();

 private:
  void Restart();

  int rate_;
  bool live_;
  std::string channel_;
  int64_t frames_ = 0;  // since the last edge (or the start)
  double peak_ = 0;
  double power_ = 0;
  bool said_ = false;
  bool ended_ = false;  // a recording's watch ends at its first 5 s
};

// Full-scale level as dBFS text with one decimal, or "silence" below -150 dBFS.
std::string DbfsText(double amplitude);

}  // namespace zelvoran::dsp
