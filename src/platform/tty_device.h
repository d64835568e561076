// A real serial port (or pseudo-terminal) through termios: raw 8N1, breaks marked in the
// stream, DTR and RTS driven by the line state.
#pragma once

#include <termios.h>

#include <memory>
#include <string>

#include "platform/comm_device.h"
#include "platform/parmrk_parser.h"

class QSocketNotifier;

namespace zelvoran {

class TtyDevice : public CommDevice {
 public:
  // nullptr when the path does not open as a terminal.
  static std::unique_ptr<TtyDevice> Open(const std::string& path);
  ~TtyDevice() override;

  void Attach(DeviceEvents* events) override;
  size_t Send(const uint8_t* data, size_t count) override;
  void SetLine(const LineState& line) override;

 private:
  TtyDevice(int fd, const termios& saved);
  void ReadAvailable();
  void Lose();

  int fd_;
  termios saved_;
  DeviceEvents* events_ = nullptr;
  ParmrkParser parser_;
  std::unique_ptr<QSocketNotifier> readNotifier_;
  std::unique_ptr<QSocketNotifier> writeNotifier_;
  bool lost_ = false;
};

}  // namespace zelvoran
