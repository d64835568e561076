// What runs on a device's engine thread: a software board of some kind (a sound card's, an
// SDR's) with its input. Every call comes from that thread but Interrupt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvoran::dsp {

class DeviceEngine {
 public:
  virtual ~DeviceEngine() = default;
  // The stream's bytes of the next stretch of input; false once the input has ended.
  virtual bool Step(std::vector<uint8_t>& out) = 0;
  // How far into its input the board is: a recording is paced by it.
  virtual double InputSeconds() const = 0;
  // The receiver's commands.
  virtual void Receive(const uint8_t* bytes, size_t count) = 0;
  // What the receiver configured the device with (CommDevice::Configure), each text once.
  virtual void Configure(std::string_view settings) { static_cast<void>(settings); }
  // Why the input ended, in the words the listener is shown.
  virtual std::string WhyEnded() const { return "recording ended"; }
  // From the device's closing thread: a Step waiting on live input returns soon.
  virtual void Interrupt() {}
};

}  // namespace zelvoran::dsp
