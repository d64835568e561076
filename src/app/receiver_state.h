// The receiver's program-wide variables: one instance per run, shared by reference.
// Widths are those the board and the files rely on.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/comm_types.h"

namespace zelvoran {

constexpr int kPeriodSlots = 10;
constexpr int kTxRingSize = 256;
constexpr int kDetectRingSize = 4000;

// Decoder states: raw stream, type byte next, then the four body bytes of each message type.
enum RxStates : uint8_t {
  kRxRaw = 0,
  kRxType = 1,
  kRxNmea = 10,
  kRxDetect = 20,
  kRxPps = 30,
};

struct ReceiverState {
  // Time base. Times of day are UTC seconds since midnight; -1 means not set.
  long double PpsTime = 0;
  int32_t NmeaTime = 0;
  int16_t NmeaOffset = 0;
  int32_t SampleCount = 0;
  uint16_t PpsSampleOffset = 0;  // 13-bit codec sample index of the PPS edge
  long double PpsFraction = 0;   // position of the edge inside that sample, 0..255/256
  long double RxDelay = 0;       // seconds
  int32_t UsbFrequency = 0;      // dial frequency in 100 Hz units (= ms of sweep delay)

  // Settings.
  int16_t CodecGain = 0;      // steps of 1.5 dB
  long double Threshold = 0;  // dB
  bool PpsInverted = false;
  bool BootOnStart = false;
  std::string StationName;
  std::string CompFileName;
  std::array<int32_t, kPeriodSlots> Periods{};  // seconds, 0 = empty slot
  std::string ProgramDir;                       // the data files' folder, with its "/"
  std::string ComPortName = "COM1";             // up to 5 characters

  // Serial link.
  int16_t CommId = 0;
  Dcb CommDcb{};
  std::array<uint8_t, kTxRingSize> TxRing{};
  uint16_t TxHead = 0;
  uint16_t TxTail = 0;
  uint8_t RxState = kRxRaw;
  bool RxEscape = false;
  uint32_t RxShift = 0;

  // Past chirp times for the period analysis (seconds of day), allocated at start-up.
  std::unique_ptr<long double[]> DetectRing;
  uint16_t RingHead = 0;  // slot of the next chirp time
  uint16_t RingTail = 0;  // oldest slot still taken into account

  // Windows.
  int16_t SelectedWaterfall = 0;
};

}  // namespace zelvoran
