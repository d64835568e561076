// Input frame positions to UTC and back. Around PPS edges the map is the line at the card's
// rate, measured over the recent edges, through the nearest of them; after the last one it
// runs on along the line of the last ones, so a card off by tens of ppm, or drifting, costs
// nothing. Until an edge is seen (or without PPS)
// it is the provisional line through an anchor at the nominal rate.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace zelvoran::dsp {

class TimeMap {
 public:
  explicit TimeMap(double nominalRate) : nominalRate_(nominalRate), rate_(nominalRate) {}

  // The provisional line: `frame` is at `utc` seconds.
  void SetAnchor(double frame, double utc);
  // Moves the provisional line a share of the way towards `frame` at `utc` (the computer's
  // clock read at a block of live input).
  void PullAnchor(double frame, double utc, double share);

  // An edge at `frame`. Its second is the nearest to where the map puts it, or `named` when
  // that is given (>= 0; a second of day, placed in the day nearest). True when it was taken;
  // false for an edge not a whole number of seconds after the last (a glitch, ignored), and for
  // the first edge of a train, held until the next one agrees with it. Several glitches in a
  // row are taken for a new pulse train.
  bool AddEdge(double frame, int64_t named);

  double ToUtc(double frame) const;
  // Inline: the stream asks for a frame every millisecond.
  double ToFrame(double utc) const {
    if (count_ == 0) return anchorFrame_ + (utc - anchorUtc_) * nominalRate_;
    size_t i = count_ - 1;
    while (i > 0 && static_cast<double>(Nth(i).second) > utc) --i;
    const Line line = LineAround(i);
    return line.frame + line.offset +
           (utc - static_cast<double>(line.second)) * line.framesPerSecond;
  }
  bool HasEdges() const { return count_ > 0; }
  // Whether an edge was taken at UTC second `second`.
  bool EdgeAt(int64_t second) const;
  double rate() const { return rate_; }

 private:
  struct Edge {
    double frame;
    int64_t second;
  };
  static constexpr size_t kKept = 32;
  static constexpr size_t kSmoothed = 8;
  // frame = frame0 + offset + framesPerSecond * (utc - second0)
  struct Line {
    double frame;
    int64_t second;
    double offset;
    double framesPerSecond;
  };
  // The stream asks for the same line every millisecond, until the next edge changes it.
  Line LineAround(size_t i) const {
    if (i != lineIndex_) {
      line_ = MeasureLine(i);
      lineIndex_ = i;
    }
    return line_;
  }
  Line MeasureLine(size_t i) const;
  void Changed() { lineIndex_ = kNoLine; }
  const Edge& Nth(size_t i) const { return edges_[(first_ + i) % kKept]; }  // 0: oldest
  void Push(const Edge& e);
  void Relabel(int64_t shift);
  bool Fits(double frames, int64_t& whole) const;
  static int64_t Named(int64_t second, int64_t named);
  bool Confirm(double frame, int64_t named);
  void MeasureRate();

  double nominalRate_;
  double rate_;
  double anchorFrame_ = 0;
  double anchorUtc_ = 0;
  std::array<Edge, kKept> edges_{};
  size_t first_ = 0;
  size_t count_ = 0;
  int rejected_ = 0;
  Edge held_{};  // a train's first edge, waiting for the next
  int64_t heldNamed_ = -1;
  bool holding_ = false;
  static constexpr size_t kNoLine = kKept;
  mutable size_t lineIndex_ = kNoLine;  // of the line last asked for
  mutable Line line_{};
};

}  // namespace zelvoran::dsp
