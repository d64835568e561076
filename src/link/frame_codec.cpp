// The transmit side of the framing.
#include "link/frame_codec.h"

namespace zelvoran {
namespace {

size_t FreeInRing(const ReceiverState& s) {
  const size_t used = static_cast<size_t>((s.TxHead + kTxRingSize - s.TxTail) % kTxRingSize);
  return kTxRingSize - 1 - used;
}

}  // namespace

size_t FrameLength(const uint8_t* body, uint8_t length) {
  size_t n = 1;
  for (uint8_t i = 0; i < length; ++i) n += (body[i] == kFrameStart || body[i] == kEscape) ? 2 : 1;
  return n;
}

bool MakeRoom(ReceiverState& s, SerialPorts& ports, size_t lineBytes) {
  if (lineBytes > FreeInRing(s)) PumpTx(s, ports);
  return lineBytes <= FreeInRing(s);
}

void TxPut(ReceiverState& s, uint8_t byte) {
  s.TxRing[s.TxHead] = byte;
  s.TxHead = TxNext(s.TxHead);
}

bool SendFrame(ReceiverState& s, SerialPorts& ports, const uint8_t* body, uint8_t length) {
  if (!MakeRoom(s, ports, FrameLength(body, length))) return false;
  TxPut(s, kFrameStart);
  for (uint8_t i = 0; i < length; ++i) {
    const uint8_t b = body[i];
    if (b == kFrameStart || b == kEscape) {
      TxPut(s, kEscape);
      TxPut(s, b == kFrameStart ? kEscapedFrameStart : kEscapedEscape);
    } else {
      TxPut(s, b);
    }
  }
  PumpTx(s, ports);
  return true;
}

void PumpTx(ReceiverState& s, SerialPorts& ports) {
  if (s.CommId < 0) return;
  ComStat status;
  ports.GetCommError(s.CommId, &status);
  const int room = kTxRingSize - status.cbOutQue;
  uint8_t buffer[kTxRingSize];
  int n = 0;
  while (s.TxTail != s.TxHead && n < room) {
    buffer[n++] = s.TxRing[s.TxTail];
    s.TxTail = TxNext(s.TxTail);
  }
  ports.WriteComm(s.CommId, buffer, n);
}

}  // namespace zelvoran
