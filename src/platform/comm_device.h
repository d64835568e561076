// What the serial layer needs of a device behind a COM name: a real tty or the board stand-in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zelvoran {

// What a device has to tell the listener beyond its bytes ("recording ended"). `ended`: the
// device will send nothing more, though it has not gone (nothing to reopen).
struct DeviceNotice {
  std::string text;
  bool ended = false;
};

struct LineState {
  uint32_t baud = 1200;
  bool dtr = false;
  bool rts = false;
};

// How a device hands what it receives to the port that owns it.
class DeviceEvents {
 public:
  virtual void DeviceReceived(const uint8_t* data, size_t count) = 0;
  virtual void DeviceBreak() = 0;
  virtual void DeviceLineError() = 0;  // a byte arrived with a framing or parity error
  virtual void DeviceOverrun() = 0;    // bytes were lost before the port could take them
  virtual void DeviceWritable() = 0;   // the device takes bytes again
  // Unplugged or hung up: nothing more will come. `error` is the system's reason (errno).
  virtual void DeviceLost(int error) = 0;
  // A notice for the listener; a device that has none never calls it.
  virtual void DeviceNoticed(const DeviceNotice& notice) { static_cast<void>(notice); }
  // How many bytes the port can take now; a device reads no more than this.
  virtual size_t ReceiveRoom() const = 0;
  // A turn of the device's own (its timer fired, its descriptor woke) begins and ends. What
  // it reports in between reaches the listener at the end, in the same turn of the event
  // loop; what it reports outside a turn (inside a call from the port) on a later one. The
  // listener may close the port there: the port and its device may be gone once
  // DeviceTurnEnded returns. A device marks its turns with DeviceTurn.
  virtual void DeviceTurnBegan() {}
  virtual void DeviceTurnEnded() {}

 protected:
  ~DeviceEvents() = default;
};

// One of the device's own turns, for as long as it lives. It is made first in the turn's
// handler, so that its end is the handler's last act: nothing of the device runs after it.
class DeviceTurn {
 public:
  explicit DeviceTurn(DeviceEvents* events) : events_(events) {
    if (events_ != nullptr) events_->DeviceTurnBegan();
  }
  ~DeviceTurn() {
    if (events_ != nullptr) events_->DeviceTurnEnded();
  }
  DeviceTurn(const DeviceTurn&) = delete;
  DeviceTurn& operator=(const DeviceTurn&) = delete;

 private:
  DeviceEvents* const events_;
};

class CommDevice {
 public:
  virtual ~CommDevice() = default;
  // Starts delivering to `events`; nullptr stops it.
  virtual void Attach(DeviceEvents* events) = 0;
  // Takes up to `count` bytes for the line and returns how many it took (0 when it is busy;
  // it calls DeviceWritable once it takes more).
  virtual size_t Send(const uint8_t* data, size_t count) = 0;
  virtual void SetLine(const LineState& line) = 0;
  // The port's receive queue has been read empty: a device that held bytes back for want of
  // room hands on more now, not at its next beat, so a fast one runs as fast as it is read.
  virtual void ReceiveQueueEmptied() {}
  // Bytes taken by Send that have not left on the line yet (a kernel's output queue). A
  // device that hands bytes on at once holds none.
  virtual size_t Pending() const { return 0; }
  // What the receiver knows that a device may use beyond the line's bytes, in the device's own
  // text (the sounders an SDR makes ionograms of). Given again whenever it may have changed; a
  // device that uses none lets it be.
  virtual void Configure(std::string_view settings) { static_cast<void>(settings); }
};

}  // namespace zelvoran
