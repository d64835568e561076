// The one place that knows both kinds of device.
#include "app/port_devices.h"

#include "app/problem_report.h"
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
        ReportProblem(std::string(comName) + ": bad board stand-in entry \"" + device + "\"");
        return nullptr;
      }
      board::BoardSetup setup = board::BoardDevice::SetupFromClock();
      if (!options->scenarioFile.empty()) {
        auto scenario = board::LoadScenario(options->scenarioFile);
        if (const auto* problem = std::get_if<std::string>(&scenario)) {
          ReportProblem(*problem);
          return nullptr;
        }
        setup.scenario = std::get<board::Scenario>(std::move(scenario));
      }
      return std::make_unique<board::BoardDevice>(*options, setup);
    }
    if (dsp::IsDspDevice(device)) {
      std::string error;
      const auto options = dsp::ParseDspDevice(device, error);
      auto reportEnd = [](const std::string& why) { ReportProblem("software board: " + why); };
      auto opened = options ? dsp::DspDevice::Open(*options, error, reportEnd) : nullptr;
      if (!opened) {
        ReportProblem(std::string(comName) + ": software board \"" + device + "\": " + error);
      }
      return opened;
    }
    if (device.empty()) return nullptr;
    return TtyDevice::Open(device);
  };
}

}  // namespace zelvoran
