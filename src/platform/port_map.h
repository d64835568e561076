// Which device a COM name stands for: the "[ports]" section of the settings file
// ("COM1=/dev/ttyUSB0", "COM1=sim"), else COMn is /dev/ttyS(n-1).
#pragma once

#include <string>
#include <string_view>

namespace zelvoran {

inline constexpr const char* kPortsSection = "ports";

std::string PortDevice(std::string_view comName, const std::string& settingsFile);

}  // namespace zelvoran
