// The four commands that configure the DSP program: gain, threshold, PPS polarity and the
// compensation coefficients. Each is one frame; none is answered.
#pragma once

#include <cstdint>
#include <span>

#include "app/receiver_state.h"
#include "platform/comm.h"

namespace zelvoran {

// Quarter-decibel byte: dB x 4 rounded half to even, low 8 bits (64 dB wraps to 0).
uint8_t ThresholdByte(long double thresholdDb);

// 24-bit two's-complement fraction, value x 2^23 cut toward zero (1.0 wraps to -1.0).
struct CoefficientBytes {
  uint8_t high, middle, low;
};
CoefficientBytes CoefficientToBytes(long double value);

// Records the gain in CodecGain and sends it, in codec steps of 1.5 dB.
void SendGain(ReceiverState& s, SerialPorts& ports, uint8_t gain);
// Records the threshold in Threshold and sends it.
void SendThreshold(ReceiverState& s, SerialPorts& ports, long double thresholdDb);
void SendPpsPolarity(ReceiverState& s, SerialPorts& ports, bool inverted);
void SendCoefficient(ReceiverState& s, SerialPorts& ports, uint8_t index, long double value);
// Coefficients 0, 1, ... in order, all of them or, when the ring cannot take them all, none:
// the board only ever changes its compensation by a whole set. False when none was sent.
bool SendCoefficients(ReceiverState& s, SerialPorts& ports, std::span<const long double> values);

}  // namespace zelvoran
