// A real serial port (or pseudo-terminal) through termios: raw 8N1, breaks marked in the
// stream, DTR and RTS driven by the line state. Reads are gathered: after a read the device
// waits 100 ms before it looks again, so a running stream wakes the receiver ten times a
// second, and each wake-up hands its bytes on within the same turn of the event loop.
#pragma once

#include <termios.h>

#include <QTimer>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/comm_device.h"
#include "platform/parmrk_parser.h"

class QSocketNotifier;

namespace zelvoran {

class TtyDevice : public CommDevice {
 public:
  // nullptr when the path does not open as a terminal; errno then says why.
  static std::unique_ptr<TtyDevice> Open(const std::string& path);
  ~TtyDevice() override;

  void Attach(DeviceEvents* events) override;
  size_t Send(const uint8_t* data, size_t count) override;
  void SetLine(const LineState& line) override;
  size_t Pending() const override;

 private:
  TtyDevice(int fd, const termios& saved);
  void Readable();
  void GatherTick();
  // Reads what the port has room for; false when there was nothing to read.
  bool ReadAvailable();
  void Deliver(const uint8_t* bytes, size_t count);
  void CheckOverruns();

  static constexpr size_t kReadChunk = 4096;
  void Lose(int error);

  int fd_;
  termios saved_;
  DeviceEvents* events_ = nullptr;
  ParmrkParser parser_;
  std::vector<uint8_t> delivered_;
  std::unique_ptr<QSocketNotifier> readNotifier_;
  std::unique_ptr<QSocketNotifier> writeNotifier_;
  QTimer gather_;
  bool countsOverruns_ = true;  // until the driver says it keeps no such count
  uint64_t overruns_ = 0;
  bool lost_ = false;
};

}  // namespace zelvoran
