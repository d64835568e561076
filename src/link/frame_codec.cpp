// The transmit side of the framing.
#include "link/frame_codec.h"

namespace zelvoran {
namespace {

size_t FreeInRing(const LinkState& s) {
  const size_t used = static_cast<size_t>((s.TxHead + kTxRingSize - s.TxTail) % kTxRingSize);
  return kTxRingSize - 1 - used;
}

}  // namespace

bool MakeRoom(LinkState& s, SerialPorts& ports, size_t lineBytes) {
  if (lineBytes > FreeInRing(s)) PumpTx(s, ports);
  return lineBytes <= FreeInRing(s);
}

void TxPut(LinkState& s, uint8_t byte) {
  s.TxRing[s.TxHead] = byte;
  s.TxHead = TxNext(s.TxHead);
}

bool SendFrame(LinkState& s, SerialPorts& ports, const uint8_t* body, uint8_t length) {
  if (!MakeRoom(s, ports, EncodedFrameLength(body, length))) return false;
  EncodeFrame(body, length, [&s](uint8_t b) { TxPut(s, b); });
  PumpTx(s, ports);
  return true;
}

void PumpTx(LinkState& s, SerialPorts& ports) {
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
