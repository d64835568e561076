// Opens the device a COM name stands for: the board stand-in for "sim", the software board
// for "dsp", else a tty. And the devices Setup offers for a COM name.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/comm.h"

namespace zelvoran {

DeviceOpener MakeDeviceOpener(std::string settingsFile);

struct DeviceChoice {
  std::string device;  // the text for the [ports] section
  std::string label;   // what the user reads
};

// The serial devices present under `devDir`: serial/by-id/* first with their readable
// names (they stay the same when an adapter is plugged in again), then ttyUSB*, ttyACM* and
// the ttyS* for which `answers` is true; then the board stand-in "sim" and the software
// board "dsp".
std::vector<DeviceChoice> ListDevices(const std::string& devDir,
                                      const std::function<bool(const std::string&)>& answers);

// The list entry a device belongs to: "sim" for the board stand-in and "dsp" for the software
// board whatever options follow their names ("dsp,input=night.wav,speed=20"); any other
// device is its own.
std::string DeviceKind(const std::string& device);
// What the device box holds after `picked` is chosen from the list while it held `current`:
// choosing the kind it already is keeps its options.
std::string PickDevice(const std::string& current, const std::string& picked);

// True for a ttyS* with a UART behind it.
bool SerialPortAnswers(const std::string& path);

}  // namespace zelvoran
