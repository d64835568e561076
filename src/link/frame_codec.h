// Framing of the serial line: outgoing frames through the transmit ring, and the decoder
// that splits the incoming stream into raw samples and message body bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "link/frame_byte_scan.h"
#include "link/frame_escape.h"
#include "link/link_state.h"
#include "link/protocol.h"
#include "platform/comm.h"

namespace zelvoran {

constexpr uint16_t TxNext(uint16_t i) {
  return static_cast<uint16_t>((i + 1) % kTxRingSize);
}

void TxPut(LinkState& s, uint8_t byte);

// Pumps the ring when it has less than `lineBytes` free; true when that many now fit.
bool MakeRoom(LinkState& s, SerialPorts& ports, size_t lineBytes);

// Queues 0xC0 and the escaped body, then pumps. A frame that would not fit whole into the
// ring, even after a pump, is dropped, so the board never sees a torn command. False when
// dropped.
bool SendFrame(LinkState& s, SerialPorts& ports, const uint8_t* body, uint8_t length);

// Hands queued bytes to the port, as many as its transmit queue has room for.
void PumpTx(LinkState& s, SerialPorts& ports);

// After body byte 1, 2 or 3 of a message the next one; after the fourth the raw stream.
constexpr uint8_t AfterBodyByte(uint8_t state) {
  return state % 10 == 3 ? uint8_t{kRxRaw} : static_cast<uint8_t>(state + 1);
}

// Decodes one received byte. `Handlers` has RawSample, NmeaMessageByte, DetectMessageByte
// and PpsMessageByte (each taking the decoded byte, RxState naming its place in the body)
// and RawSamples (a run of samples). The decoder alone moves RxState: through the four body
// bytes, each once its handler has taken it.
template <class Handlers>
inline void DecodeByte(DecoderState& s, uint8_t b, Handlers& handlers) {
  switch (Unescape(b, s.RxEscape)) {
    case LineByte::FrameStart:
      s.RxState = kRxType;
      return;
    case LineByte::Escape:
      return;
    case LineByte::Data:
      break;
  }
  s.RxShift = (s.RxShift << 8) | b;
  switch (s.RxState) {
    case kRxRaw:
      handlers.RawSample(b);
      break;
    case kRxType:
      s.RxState = b == kLevelMessage       ? kRxNmea
                  : b == kDetectionMessage ? kRxDetect
                  : b == kPpsMessage       ? kRxPps
                                           : kRxRaw;
      break;
    case kRxNmea:
    case kRxNmea + 1:
    case kRxNmea + 2:
    case kRxNmea + 3:
      handlers.NmeaMessageByte(b);
      s.RxState = AfterBodyByte(s.RxState);
      break;
    case kRxDetect:
    case kRxDetect + 1:
    case kRxDetect + 2:
    case kRxDetect + 3:
      handlers.DetectMessageByte(b);
      s.RxState = AfterBodyByte(s.RxState);
      break;
    case kRxPps:
    case kRxPps + 1:
    case kRxPps + 2:
    case kRxPps + 3:
      handlers.PpsMessageByte(b);
      s.RxState = AfterBodyByte(s.RxState);
      break;
    default:
      break;
  }
}

// The frame start, the type and the four body bytes of a message.
constexpr size_t kWholeFrameBytes = 6;

// Hands the four body bytes at `body` to `take`, RxState naming each one's place from `first`
// on, as DecodeByte would, then goes back to the raw stream.
template <class Take>
inline void TakeBody(DecoderState& s, const uint8_t* body, uint8_t first, Take&& take) {
  for (uint8_t k = 0; k < 4; ++k) {
    s.RxShift = (s.RxShift << 8) | body[k];
    s.RxState = static_cast<uint8_t>(first + k);
    take(body[k]);
  }
  s.RxState = kRxRaw;
}

// A message at `frame` (a frame start, in the raw stream with no escape pending) whose type
// and body came without an escape, frame start or unknown type, as nearly every one does:
// the steps DecodeByte takes for its six bytes, without its switch a byte. False, and nothing
// done, for any other frame.
template <class Handlers>
inline bool DecodeWholeFrame(DecoderState& s, const uint8_t* frame, Handlers& handlers) {
  for (size_t k = 1; k < kWholeFrameBytes; ++k) {
    if (frame[k] == kFrameStart || frame[k] == kEscape) return false;
  }
  const uint8_t type = frame[1];
  if (type != kLevelMessage && type != kDetectionMessage && type != kPpsMessage) return false;
  s.RxShift = (s.RxShift << 8) | type;
  const uint8_t* body = frame + 2;
  if (type == kLevelMessage) {
    TakeBody(s, body, kRxNmea, [&handlers](uint8_t b) { handlers.NmeaMessageByte(b); });
  } else if (type == kDetectionMessage) {
    TakeBody(s, body, kRxDetect, [&handlers](uint8_t b) { handlers.DetectMessageByte(b); });
  } else {
    TakeBody(s, body, kRxPps, [&handlers](uint8_t b) { handlers.PpsMessageByte(b); });
  }
  return true;
}

// Raw samples are nearly every byte of the stream: a run of them between two special bytes
// goes to the handlers' RawSamples in one call, and a whole message that ends the run is
// taken at once.
template <class Handlers>
inline void DecodeBytes(DecoderState& s, const uint8_t* bytes, size_t count, Handlers& handlers) {
  size_t i = 0;
  while (i < count) {
    if (s.RxState == kRxRaw && !s.RxEscape) {
      const size_t end = i + FindFrameByte(bytes + i, count - i);
      if (end > i) {
        for (size_t k = end - std::min<size_t>(end - i, 4); k < end; ++k) {
          s.RxShift = (s.RxShift << 8) | bytes[k];
        }
        handlers.RawSamples(bytes + i, end - i);
        i = end;
      }
      if (count - i >= kWholeFrameBytes && bytes[i] == kFrameStart &&
          DecodeWholeFrame(s, bytes + i, handlers)) {
        i += kWholeFrameBytes;
        continue;
      }
      if (i == count) return;
    }
    DecodeByte(s, bytes[i++], handlers);
  }
}

}  // namespace zelvoran
