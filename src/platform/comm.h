// The serial layer: COM ports by id, with receive and transmit queues in front of the device
// and notifications delivered on the GUI thread, as the receiver's link code expects.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/comm_device.h"
#include "platform/comm_types.h"

namespace zelvoran {

// Receiver of WMCommNotify calls (CN_RECEIVE, CN_TRANSMIT bits).
class CommNotifySink {
 public:
  virtual void WMCommNotify(uint16_t notification) = 0;

 protected:
  ~CommNotifySink() = default;
};

// The device behind a COM name, or none; when none, why in the user's words if the opener
// can tell more than errno does (an entry that does not parse, a recording that will not open).
struct OpenedDevice {
  OpenedDevice() = default;
  OpenedDevice(std::nullptr_t) {}  // an opener returns nullptr for no device
  template <class Device>
  OpenedDevice(std::unique_ptr<Device> opened)  // or the device it made
      : device(std::move(opened)) {}
  static OpenedDevice Refused(std::string why) {
    OpenedDevice none;
    none.problem = std::move(why);
    return none;
  }

  std::unique_ptr<CommDevice> device;
  std::string problem;
};

// Makes the device behind a COM name.
using DeviceOpener = std::function<OpenedDevice(std::string_view comName)>;

// OpenComm results below zero.
constexpr int16_t IE_BADID = -1;      // no such COM name (COM0 among them)
constexpr int16_t IE_OPEN = -2;       // already open
constexpr int16_t IE_HARDWARE = -10;  // the device would not open

class SerialPorts {
 public:
  explicit SerialPorts(DeviceOpener opener);
  ~SerialPorts();
  SerialPorts(const SerialPorts&) = delete;
  SerialPorts& operator=(const SerialPorts&) = delete;

  // "COM1 1200,n,8,1": fills baud rate, parity, data and stop bits. 0 on success.
  static int BuildCommDCB(std::string_view definition, Dcb& dcb);

  // COMn has id n-1.
  int16_t OpenComm(std::string_view name, uint16_t receiveQueue, uint16_t transmitQueue);
  // Why the last OpenComm of a device failed (errno); 0 when it opened or named no device.
  int LastOpenError() const { return lastOpenError_; }
  // The opener's own words for why the last OpenComm of a device failed; empty when it had
  // none.
  const std::string& LastOpenProblem() const { return lastOpenProblem_; }
  // The system's reason (errno) when the port's device has gone; 0 while it works.
  int LostError(int16_t id) const;
  // The device's notices since the last call, oldest first; none for a bad id.
  std::vector<DeviceNotice> TakeNotices(int16_t id);
  // Hands `settings` to the port's device (CommDevice::Configure); false for a bad id.
  bool ConfigureDevice(int16_t id, std::string_view settings);
  int SetCommState(const Dcb& dcb);
  // Bytes copied, 0 when empty; minus the count when an error is pending.
  int ReadComm(int16_t id, uint8_t* buffer, int size);
  // Bytes queued (fewer when the transmit queue is full); -1 for a bad id. The transmit
  // queue counts what the device still holds, so no more than its size is ever outstanding.
  int WriteComm(int16_t id, const uint8_t* buffer, int count);
  // The error bits gathered since the last call, then cleared; fills `status` when given.
  uint16_t GetCommError(int16_t id, ComStat* status);
  int FlushComm(int16_t id, int queue);
  int CloseComm(int16_t id);
  // A receive notification once `receiveThreshold` bytes wait (or some bytes have waited
  // 100 ms), a transmit notification when fewer than `transmitThreshold` are queued.
  // Told at the end of the device's turn that raised it, never inside a call into the port;
  // the sink may close the port (or open another) from its notification. It opens no box
  // there: a timer does not fire inside its own handler, so the device would wait for the
  // box; a box is shown from an event of its own.
  // A null sink switches both off.
  bool EnableCommNotification(int16_t id, CommNotifySink* sink, int receiveThreshold,
                              int transmitThreshold);

 private:
  class Port;
  Port* Find(int16_t id) const;

  DeviceOpener opener_;
  std::vector<std::unique_ptr<Port>> ports_;
  int lastOpenError_ = 0;
  std::string lastOpenProblem_;
};

}  // namespace zelvoran
