// The whole settings file of a running receiver, read and written in one go: the settings,
// the windows' places, the waterfalls' choices and the devices Setup chose for COM names.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/receiver.h"

namespace zelvoran {

// A COM name that stands for another device now ([ports] "COM1=/dev/ttyUSB0").
struct PortDeviceChange {
  std::string comName;
  std::string device;
  bool operator==(const PortDeviceChange&) const = default;
};

// The COM names whose device differs from `before` (COM1 first); an empty device is left as
// it was.
std::vector<PortDeviceChange> ChangedDevices(const std::vector<std::string>& before,
                                             const std::vector<std::string>& after);

enum class WriteWhen {
  kAlways,     // Setup's OK and the shutdown: the file is written whatever it holds
  kIfChanged,  // the running keep: nothing is written when the file would stay the same
};

// One replacement of the file; the error, for the user, when it could not be written.
std::optional<std::string> WriteSettingsFile(const Receiver& receiver, const std::string& fileName,
                                             WriteWhen when,
                                             const std::vector<PortDeviceChange>& devices = {});

}  // namespace zelvoran
