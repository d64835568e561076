// The one place that knows both kinds of device.
#include "app/port_devices.h"

#include "board/board_device.h"
#include "platform/port_map.h"
#include "platform/tty_device.h"

namespace zelvoran {

DeviceOpener MakeDeviceOpener(std::string settingsFile) {
  return [settingsFile =
              std::move(settingsFile)](std::string_view comName) -> std::unique_ptr<CommDevice> {
    const std::string device = PortDevice(comName, settingsFile);
    if (board::IsSimDevice(device)) {
      const auto options = board::ParseSimOptions(device);
      if (!options) return nullptr;
      return std::make_unique<board::BoardDevice>(*options, board::BoardDevice::SetupFromClock());
    }
    if (device.empty()) return nullptr;
    return TtyDevice::Open(device);
  };
}

}  // namespace zelvoran
