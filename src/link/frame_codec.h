// Framing of the serial line: outgoing frames through the transmit ring, and the decoder
// that splits the incoming stream into raw samples and message body bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "app/receiver_state.h"
#include "platform/comm.h"

namespace zelvoran {

constexpr uint8_t kFrameStart = 0xC0;
constexpr uint8_t kEscape = 0xDB;
constexpr uint8_t kEscapedFrameStart = 0xDC;
constexpr uint8_t kEscapedEscape = 0xDD;

constexpr uint16_t TxNext(uint16_t i) {
  return static_cast<uint16_t>((i + 1) % kTxRingSize);
}

void TxPut(ReceiverState& s, uint8_t byte);

// Bytes a frame takes on the line: 0xC0 and the escaped body.
size_t FrameLength(const uint8_t* body, uint8_t length);

// Pumps the ring when it has less than `lineBytes` free; true when that many now fit.
bool MakeRoom(ReceiverState& s, SerialPorts& ports, size_t lineBytes);

// Queues 0xC0 and the escaped body, then pumps. A frame that would not fit whole into the
// ring, even after a pump, is dropped, so the board never sees a torn command. False when
// dropped.
bool SendFrame(ReceiverState& s, SerialPorts& ports, const uint8_t* body, uint8_t length);

// Hands queued bytes to the port, as many as its transmit queue has room for.
void PumpTx(ReceiverState& s, SerialPorts& ports);

// Decodes one received byte. `Handlers` has RawSample, NmeaMessageByte, DetectMessageByte
// and PpsMessageByte (each taking the decoded byte) and RawSamples (a run of samples); the
// message handlers advance RxState.
template <class Handlers>
inline void DecodeByte(ReceiverState& s, uint8_t b, Handlers& handlers) {
  if (b == kFrameStart) {
    s.RxState = kRxType;
    return;
  }
  if (b == kEscape) {
    s.RxEscape = true;
    return;
  }
  if (s.RxEscape) {
    if (b == kEscapedFrameStart) {
      b = kFrameStart;
    } else if (b == kEscapedEscape) {
      b = kEscape;
    }
    s.RxEscape = false;
  }
  s.RxShift = (s.RxShift << 8) | b;
  switch (s.RxState) {
    case kRxRaw:
      handlers.RawSample(b);
      break;
    case kRxType:
      s.RxState = b == 0 ? kRxNmea : b == 1 ? kRxDetect : b == 2 ? kRxPps : kRxRaw;
      break;
    case kRxNmea:
    case kRxNmea + 1:
    case kRxNmea + 2:
    case kRxNmea + 3:
      handlers.NmeaMessageByte(b);
      break;
    case kRxDetect:
    case kRxDetect + 1:
    case kRxDetect + 2:
    case kRxDetect + 3:
      handlers.DetectMessageByte(b);
      break;
    case kRxPps:
    case kRxPps + 1:
    case kRxPps + 2:
    case kRxPps + 3:
      handlers.PpsMessageByte(b);
      break;
    default:
      break;
  }
}

// Raw samples are nearly every byte of the stream: a run of them between two special bytes
// goes to the handlers' RawSamples in one call.
template <class Handlers>
inline void DecodeBytes(ReceiverState& s, const uint8_t* bytes, size_t count, Handlers& handlers) {
  size_t i = 0;
  while (i < count) {
    if (s.RxState == kRxRaw && !s.RxEscape) {
      size_t end = i;
      while (end < count && bytes[end] != kFrameStart && bytes[end] != kEscape) ++end;
      if (end > i) {
        for (size_t k = end - std::min<size_t>(end - i, 4); k < end; ++k) {
          s.RxShift = (s.RxShift << 8) | bytes[k];
        }
        handlers.RawSamples(bytes + i, end - i);
        i = end;
        continue;
      }
    }
    DecodeByte(s, bytes[i++], handlers);
  }
}

}  // namespace zelvoran
