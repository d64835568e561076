// The four commands that configure the DSP program: gain, threshold, PPS polarity and the
// compensation coefficients. Each is one frame; none is answered.
#pragma once

#include <cstdint>
#include <span>

#include "link/link_state.h"
#include "platform/comm.h"
#include "texts/receiver_settings.h"
#include "texts/state_parts.h"

namespace zelvoran {

// Quarter-decibel byte: dB x 4 rounded half to even, low 8 bits (64 dB wraps to 0).
uint8_t ThresholdByte(long double thresholdDb);

// 24-bit two's-complement fraction, value x 2^23 cut toward zero (1.0 wraps to -1.0).
struct CoefficientBytes {
  uint8_t high, middle, low;
};
CoefficientBytes CoefficientToBytes(long double value);

// Records the gain in CodecGain and sends it, in codec steps of 1.5 dB.
void SendGain(ReceiverSettings& settings, LinkState& link, SerialPorts& ports, uint8_t gain);
// Records the threshold in Threshold and sends it.
void SendThreshold(ReceiverSettings& settings, LinkState& link, SerialPorts& ports,
                   long double thresholdDb);
template <class State>
requires Composes<State, ReceiverSettings, LinkState>
void SendGain(State& s, SerialPorts& ports, uint8_t gain) {
  SendGain(s, s, ports, gain);
}
template <class State>
requires Composes<State, ReceiverSettings, LinkState>
void SendThreshold(State& s, SerialPorts& ports, long double thresholdDb) {
  SendThreshold(s, s, ports, thresholdDb);
}
void SendPpsPolarity(LinkState& s, SerialPorts& ports, bool inverted);
void SendCoefficient(LinkState& s, SerialPorts& ports, uint8_t index, long double value);
// Coefficients 0, 1, ... in order, all of them or, when the ring cannot take them all, none:
// the board only ever changes its compensation by a whole set. False when none was sent.
bool SendCoefficients(LinkState& s, SerialPorts& ports, std::span<const long double> values);

}  // namespace zelvoran
