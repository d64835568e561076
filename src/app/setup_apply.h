// What Setup's OK does, in one routine: the values stored, the settings file written once
// (with the devices chosen for COM names), and each command sent once, to the port in use.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/receiver.h"
#include "app/settings_file.h"
#include "app/setup_values.h"
#include "link/compensation.h"

namespace zelvoran {

struct SetupOutcome {
  CompensationResult compensation;
  bool portChanged;
  bool portOpened;                        // when changed: the new port opened
  std::optional<std::string> writeError;  // the settings file could not be written
};

// When the port or its device changed, the old port is closed before the file is written
// (the new device is read from it) and the new one opened and started as at start-up, without
// a download; the commands then go to the new port only. Otherwise the PPS polarity, the gain,
// the compensation coefficients and the threshold go to the open port.
SetupOutcome ApplySetup(Receiver& receiver, const SetupValues& values,
                        const std::vector<PortDeviceChange>& devices,
                        const std::string& settingsFile, CommNotifySink* sink);

}  // namespace zelvoran
