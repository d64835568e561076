// What the user is told when a serial device does not open or goes away: the device, the
// system's reason and, where rights are missing, the group to join.
#pragma once

#include <string>

namespace zelvoran {

// "/dev/ttyUSB0: Permission denied. The device belongs to the group "dialout": ..."
std::string DeviceProblemText(const std::string& device, int error);

// The group that owns a file; empty when it cannot be told.
std::string OwningGroup(const std::string& path);

}  // namespace zelvoran
