// The one place that knows both kinds of device.
#include "app/port_devices.h"

#include <cstdio>

#include "board/board_device.h"
#include "dsp/dsp_device.h"
#include "platform/port_map.h"
#include "platform/tty_device.h"

namespace zelvoran {

DeviceOpener MakeDeviceOpener(std::string settingsFile) {
  return [settingsFile =
              std::move(settingsFile)](std::string_view comName) -> std::unique_ptr<CommDevice> {
    const std::string device = PortDevice(comName, settingsFile);
    if (board::IsSimDevice(device)) {
      const auto options = board::ParseSimOptions(device);
      if (!options) {
        std::fprintf(stderr, "zelvoran: %s: bad board stand-in entry \"%s\"\n",
                     std::string(comName).c_str(), device.c_str());
        return nullptr;
      }
      board::BoardSetup setup = board::BoardDevice::SetupFromClock();
      if (!options->scenarioFile.empty()) {
        auto scenario = board::LoadScenario(options->scenarioFile);
        if (const auto* problem = std::get_if<std::string>(&scenario)) {
          std::fprintf(stderr, "zelvoran: %s\n", problem->c_str());
          return nullptr;
        }
        setup.scenario = std::get<board::Scenario>(std::move(scenario));
      }
      return std::make_unique<board::BoardDevice>(*options, setup);
    }
    if (dsp::IsDspDevice(device)) {
      std::string error;
      const auto options = dsp::ParseDspDevice(device, error);
      auto opened = options ? dsp::DspDevice::Open(*options, error) : nullptr;
      if (!opened) {
        std::fprintf(stderr, "zelvoran: %s: software board \"%s\": %s\n",
                     std::string(comName).c_str(), device.c_str(), error.c_str());
      }
      return opened;
    }
    if (device.empty()) return nullptr;
    return TtyDevice::Open(device);
  };
}

}  // namespace zelvoran
