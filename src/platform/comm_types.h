// The serial layer's records and bit names, shared by the port code and its users.
#pragma once

#include <cstdint>

namespace zelvoran {

// Line settings of one port. The flag word's bits keep their classic places because the
// loader writes whole words (0x0001 asserts DTR and RTS, 0x0083 releases them).
struct Dcb {
  uint8_t Id = 0;
  uint32_t BaudRate = 0;
  uint8_t ByteSize = 8;
  uint8_t Parity = 0;    // 0 none, 1 odd, 2 even
  uint8_t StopBits = 0;  // 0 one, 1 one and a half, 2 two
  uint16_t Flags = 0;
};

constexpr uint16_t kDcbBinary = 0x0001;
constexpr uint16_t kDcbRtsDisable = 0x0002;
constexpr uint16_t kDcbDtrDisable = 0x0080;

// Error bits of GetCommError.
constexpr uint16_t CE_RXOVER = 0x0001;
constexpr uint16_t CE_FRAME = 0x0008;
constexpr uint16_t CE_BREAK = 0x0010;
constexpr uint16_t CE_MODE = 0x8000;  // the id names no open port

// Notification bits of WMCommNotify.
constexpr uint16_t CN_RECEIVE = 0x0001;
constexpr uint16_t CN_TRANSMIT = 0x0002;

// Queues passed to FlushComm.
constexpr int kTransmitQueue = 0;
constexpr int kReceiveQueue = 1;

struct ComStat {
  uint16_t cbInQue = 0;
  uint16_t cbOutQue = 0;
};

}  // namespace zelvoran
