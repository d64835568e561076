// The serial link's state: the open port and the transmit ring, written where the port is
// opened and frames are sent; and the frame decoder's state, which only the decoder moves.
#pragma once

#include <array>
#include <cstdint>

#include "platform/comm_types.h"

namespace zelvoran {

constexpr int kTxRingSize = 256;

struct LinkState {
  int16_t CommId = 0;
  Dcb CommDcb{};
  std::array<uint8_t, kTxRingSize> TxRing{};
  uint16_t TxHead = 0;
  uint16_t TxTail = 0;
};

// Decoder states: raw stream, type byte next, then the four body bytes of each message type.
enum RxStates : uint8_t {
  kRxRaw = 0,
  kRxType = 1,
  kRxNmea = 10,
  kRxDetect = 20,
  kRxPps = 30,
};

struct DecoderState {
  uint8_t RxState = kRxRaw;
  bool RxEscape = false;
  uint32_t RxShift = 0;
};

}  // namespace zelvoran
