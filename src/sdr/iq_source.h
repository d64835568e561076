// Where IQ comes from: a SigMF recording, or an SDR through SoapySDR.
#pragma once

#include <cstddef>
#include <string>

#include "sdr/iq_block.h"

namespace zelvoran::sdr {

class IqSource {
 public:
  virtual ~IqSource() = default;

  // Nominal samples per second.
  virtual double SampleRate() const = 0;
  // The centre frequency the next block will have.
  virtual double CentreHz() const = 0;

  // Fills `block` with the next samples, at most `maxSamples` and never across a retune; a
  // live source blocks until some arrive. False at the end of the input, or when the device
  // failed (then Problem() says why).
  virtual bool Read(IqBlock& block, size_t maxSamples) = 0;

  // Tunes to `hz` from the next block on. False (the centre unchanged) for a recording, or when
  // the device refuses.
  virtual bool Retune(double hz) = 0;

  // Why the input ended before its time, empty when it did not fail.
  virtual std::string Problem() const { return {}; }
};

}  // namespace zelvoran::sdr
