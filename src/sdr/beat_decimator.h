// Low-pass filters and decimates a dechirped stream down to the few kilohertz of beat that hold
// the echoes of one sweep: a windowed-sinc filter evaluated only at the kept samples, so a
// 2.4 Msps input costs a handful of multiplications per sample.
#pragma once

#include <cstddef>
#include <vector>

#include "sdr/iq_block.h"

namespace zelvoran::sdr {

class BeatDecimator {
 public:
  // Keeps one sample in `factor`, passing |f| < passHz and stopping aliases from
  // inputRate / factor - passHz up.
  BeatDecimator(double inputRate, size_t factor, double passHz);

  // Appends `count` samples; each output sample is handed to `out` with the input index (counted
  // since the last Reset) its filter is centred on.
  template <typename Sink>
  void Take(const Iq* in, size_t count, Sink&& out);

  // Forgets the samples taken: the next ones do not follow them.
  void Reset();

  size_t factor() const { return factor_; }
  // Input samples the filter looks back over.
  size_t Length() const { return taps_.size(); }

 private:
  Iq Output(size_t at) const;

  size_t factor_;
  std::vector<float> taps_;
  std::vector<Iq> pending_;  // input not yet wholly used, from index pendingFirst_
  size_t pendingFirst_ = 0;
  size_t next_ = 0;  // the first input index of the next output's filter span
};

template <typename Sink>
void BeatDecimator::Take(const Iq* in, size_t count, Sink&& out) {
  pending_.insert(pending_.end(), in, in + count);
  const size_t length = taps_.size();
  while (next_ + length <= pendingFirst_ + pending_.size()) {
    out(Output(next_ - pendingFirst_), next_ + (length - 1) / 2);
    next_ += factor_;
  }
  const size_t drop = std::min(next_ - pendingFirst_, pending_.size());
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(drop));
  pendingFirst_ += drop;
}

}  // namespace zelvoran::sdr
