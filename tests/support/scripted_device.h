// A device whose line the test plays: it keeps what is sent and delivers what the test
// says the far end sent.
#pragma once

#include <algorithm>
#include <vector>

#include "app/receiver_state.h"
#include "platform/comm.h"

namespace zelvoran::testing {

class ScriptedDevice : public CommDevice {
 public:
  void Attach(DeviceEvents* e) override { events = e; }
  size_t Send(const uint8_t* data, size_t count) override {
    const size_t n = std::min(count, accept);
    sent.insert(sent.end(), data, data + n);
    if (holdsOutput) pending += n;
    return n;
  }
  void SetLine(const LineState& l) override { lines.push_back(l); }
  size_t Pending() const override { return pending; }

  void Receive(const std::vector<uint8_t>& bytes) {
    events->DeviceReceived(bytes.data(), bytes.size());
  }
  void Writable() { events->DeviceWritable(); }
  // As the device's own timer would: the listener is told at the turn's end, and may close
  // the port (and this device) there.
  void ReceiveInTurn(const std::vector<uint8_t>& bytes) {
    const DeviceTurn turn(events);
    Receive(bytes);
  }

  DeviceEvents* events = nullptr;
  std::vector<uint8_t> sent;
  std::vector<LineState> lines;
  size_t accept = static_cast<size_t>(-1);
  // As a kernel does: what Send took stays pending until the test lets it leave.
  bool holdsOutput = false;
  size_t pending = 0;
};

// COM1 open on a scripted device, with a receiver state that knows it.
struct ScriptedPort {
  ScriptedPort() {
    s.CommId = ports.OpenComm("COM1", 8192, 256);
    s.CommDcb.Id = static_cast<uint8_t>(s.CommId);
  }

  ScriptedDevice* device = nullptr;
  SerialPorts ports{[this](std::string_view) {
    auto d = std::make_unique<ScriptedDevice>();
    device = d.get();
    return d;
  }};
  ReceiverState s;
};

}  // namespace zelvoran::testing
