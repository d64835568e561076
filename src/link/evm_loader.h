// The EVM bootstrap loader: resets the board through the modem lines, tells its boot code the
// serial rate, sends the load file's sections as address-tagged records and starts the
// program. It pumps messages while it waits; the caller keeps the stream decoder off.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "link/link_state.h"
#include "platform/comm.h"
#include "platform/message_pump.h"
#include "platform/ticks.h"

namespace zelvoran {

enum LoadResultCode : int16_t {
  kLoadSuccessful = 0,
  kCantFindLoadFile = 1,
  kErrorReadingFileHeader = 2,
  kNotACld = 3,
  kNotAbsolute = 4,
  kTooManySections = 5,
  kErrorReadingRuntimeHeader = 6,
  kBootTimeout = 7,
  kErrorReadingSectionHeader = 8,
  kErrorReadingSectionData = 9,
  kNoAcknowledge = 10,
  kPortInUse = 11,
};

// The message of a result code (0 to 11); empty for any other.
std::string LoadResultText(int16_t code);

// How far a download has come, for the listener: "section 2 of 5 sent".
std::string DownloadProgressText(int sent, int sections);

// 625000 / baud rounded, less one: the divider of the board's serial clock.
uint16_t ClockDivider(uint16_t baud);

class EvmLoader {
 public:
  EvmLoader(LinkState& state, SerialPorts& ports, MessagePump& pump, TickCounter& ticks)
      : s_(state), ports_(ports), pump_(pump), ticks_(ticks) {}

  // The whole boot; the result waits for TakeLoadResult.
  void LoadEvm(const std::string& fileName, uint16_t baud, bool start);
  int16_t TakeLoadResult();
  // DTR and RTS asserted for 2 ticks, then released at 1200 baud.
  void ResetEvm();
  // Told the count of sections sent, and of all, as the download goes (it pumps messages, so
  // a window can show it).
  void SetProgress(std::function<void(int sent, int sections)> progress) {
    progress_ = std::move(progress);
  }

 private:
  int16_t Load(const std::string& fileName, uint16_t baud, bool start);
  int16_t SendSection(class LoadFile& file, const struct SectionHeader& h);
  void StartTicks(uint16_t n);
  bool TicksElapsed();
  void Wait(uint16_t n);
  // Waits up to n ticks for `answered`, polling the port's errors and status.
  template <class Answered>
  bool WaitFor(uint16_t n, Answered answered);
  void SendByte(uint8_t b);
  void SendWord16(uint32_t v);
  void SendWord24(uint32_t v);
  void ApplyLine(uint16_t flags, uint16_t baud);

  LinkState& s_;
  SerialPorts& ports_;
  MessagePump& pump_;
  TickCounter& ticks_;
  uint16_t tickDeadline_ = 0;
  int16_t loadResult_ = kLoadSuccessful;
  std::function<void(int, int)> progress_;
};

}  // namespace zelvoran
