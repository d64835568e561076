// Looks COM names up in the settings file.
#include "platform/port_map.h"

#include "platform/profile.h"

namespace zelvoran {

std::string PortDevice(std::string_view comName, const std::string& settingsFile) {
  std::string fallback;
  if (comName.size() == 4 && comName[3] >= '1' && comName[3] <= '9') {
    fallback = "/dev/ttyS" + std::to_string(comName[3] - '1');
  }
  return GetPrivateProfileString(kPortsSection, comName, fallback, 4096, settingsFile);
}

}  // namespace zelvoran
