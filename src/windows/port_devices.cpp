// The one place that knows both kinds of device.
#include "windows/port_devices.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/problem_report.h"
#include "board/board_device.h"
#include "platform/device_module.h"
#include "platform/port_map.h"
#include "platform/tty_device.h"

namespace zelvoran {
namespace {

namespace fs = std::filesystem;

// Names in a folder that start with `prefix`, in natural order (ttyS2 before ttyS10).
std::vector<std::string> NamesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  return names;
}

// "usb-FTDI_FT232R_USB_UART_A9XYZ-if00-port0" reads "FTDI FT232R USB UART A9XYZ".
std::string ReadableName(std::string name) {
  for (const char* bus : {"usb-", "pci-", "platform-"}) {
    if (name.rfind(bus, 0) == 0) name.erase(0, std::char_traits<char>::length(bus));
  }
  const size_t suffix = name.rfind("-if");
  if (suffix != std::string::npos && suffix > 0) name.erase(suffix);
  const size_t port = name.rfind("-port");
  if (port != std::string::npos && port > 0) name.erase(port);
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

}  // namespace

namespace {

void ReportSoftwareBoardNotice(void*, const char* text) {
  ReportProblem(std::string("software board: ") + text);
}

// Told on standard error and kept for the window's message.
OpenedDevice Refused(const std::string& why) {
  ReportProblem(why);
  return OpenedDevice::Refused(why);
}

}  // namespace

DeviceOpener MakeDeviceOpener(std::string settingsFile) {
  return [settingsFile = std::move(settingsFile)](std::string_view comName) -> OpenedDevice {
    const std::string device = PortDevice(comName, settingsFile);
    if (board::IsSimDevice(device)) {
      const auto options = board::ParseSimOptions(device);
      if (!options) {
        return Refused(std::string(comName) + ": bad board stand-in entry \"" + device + "\"");
      }
      board::BoardSetup setup = board::BoardDevice::SetupFromClock();
      if (!options->scenarioFile.empty()) {
        auto scenario = board::LoadScenario(options->scenarioFile);
        if (const auto* problem = std::get_if<std::string>(&scenario)) return Refused(*problem);
        setup.scenario = std::get<board::Scenario>(std::move(scenario));
      }
      return std::make_unique<board::BoardDevice>(*options, setup);
    }
    if (EntryKind(device) == "dsp") {
      std::string error;
      const DeviceModule* module = DeviceModule::Load("dsp", error);
      OpenedDevice opened = module != nullptr
                                ? module->Open(device, ReportSoftwareBoardNotice, nullptr)
                                : OpenedDevice::Refused(error);
      if (!opened.device) {
        return Refused(std::string(comName) + ": software board \"" + device +
                       "\": " + opened.problem);
      }
      return opened;
    }
    if (device.empty()) return nullptr;
    return TtyDevice::Open(device);
  };
}

std::vector<DeviceChoice> ListDevices(const std::string& devDir,
                                      const std::function<bool(const std::string&)>& answers) {
  std::vector<DeviceChoice> choices;
  const fs::path dev(devDir);
  const fs::path byId = dev / "serial" / "by-id";
  for (const std::string& name : NamesStartingWith(byId, "")) {
    std::error_code ec;
    const fs::path target = fs::canonical(byId / name, ec);
    std::string label = ReadableName(name);
    if (!ec) label += " (" + target.filename().string() + ")";
    choices.push_back({(byId / name).string(), label});
  }
  for (const char* prefix : {"ttyUSB", "ttyACM", "ttyS"}) {
    const bool mustAnswer = std::string(prefix) == "ttyS";
    for (const std::string& name : NamesStartingWith(dev, prefix)) {
      const std::string path = (dev / name).string();
      if (!mustAnswer || answers(path)) choices.push_back({path, path});
    }
  }
  choices.push_back({"sim", "Board stand-in (sim)"});
  choices.push_back({"dsp", "Software board (dsp)"});
  return choices;
}

std::string DeviceKind(const std::string& device) {
  if (board::IsSimDevice(device)) return "sim";
  if (EntryKind(device) == "dsp") return "dsp";
  return device;
}

std::string PickDevice(const std::string& current, const std::string& picked) {
  return DeviceKind(current) == DeviceKind(picked) ? current : picked;
}

bool SerialPortAnswers(const std::string& path) {
  // The kernel's UART type, read without opening the port: an open raises DTR and RTS, which
  // reset a board wired to them.
  std::FILE* type =
      std::fopen(("/sys/class/tty/" + fs::path(path).filename().string() + "/type").c_str(), "r");
  if (type == nullptr) return false;
  int value = 0;
  const bool read = std::fscanf(type, "%d", &value) == 1;
  std::fclose(type);
  return read && value != 0;  // 0: no UART behind the name
}

}  // namespace zelvoran
