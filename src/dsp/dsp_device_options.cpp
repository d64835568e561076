// Reads the software board's port entry: comma-separated KEY=VALUE items after "dsp". The
// baud rate of "nmea=DEVICE,BAUD" is the one item without a key.
#include "dsp/dsp_device_options.h"

#include "options/option_values.h"
#include "platform/device_module.h"

namespace zelvoran::dsp {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// A recording's speeds: seconds of the recording per wall-clock second.
const options::Range kRecordingSpeeds{0, 1000, true};

// One KEY=VALUE item into the options; the problem in words after the key, or nothing.
std::optional<std::string> ReadItem(std::string_view key, std::string_view value,
                                    DspDeviceOptions& options) {
  DspOptions& s = options.source;
  if (value.empty()) return "needs a value";
  if (key == "input") {
    s.input = value;
  } else if (key == "device") {
    s.device = value;
  } else if (key == "start") {
    double start = 0;
    if (auto problem = options::ReadTimeOfDay(value, start)) return problem;
    s.start = start;
  } else if (key == "pps") {
    return ReadPps(value, s.pps);
  } else if (key == "nmea") {
    s.nmea = value;
  } else if (key == "baud") {
    return ReadBaud(value, s.nmeaBaud);
  } else if (key == "gpsd") {
    return ReadGpsd(value, s.gpsd);
  } else if (key == "speed") {
    return options::ReadDecimal(value, kRecordingSpeeds, options.speed);
  }
  return std::nullopt;
}

bool IsKey(std::string_view key) {
  for (std::string_view known :
       {"input", "device", "start", "pps", "nmea", "baud", "gpsd", "speed"}) {
    if (key == known) return true;
  }
  return false;
}

}  // namespace

bool IsDspDevice(std::string_view device) {
  return EntryKind(device) == "dsp";
}

std::optional<DspDeviceOptions> ParseDspDevice(std::string_view device, std::string& error) {
  device = Trim(device);
  if (!IsDspDevice(device)) {
    error = "not a software board entry";
    return std::nullopt;
  }
  DspDeviceOptions options;
  DspOptions& s = options.source;
  bool baudMayFollow = false;
  device.remove_prefix(3);
  while (!device.empty()) {
    device.remove_prefix(1);  // the comma
    const size_t next = device.find(',');
    const std::string_view item = Trim(device.substr(0, next));
    device = next == std::string_view::npos ? std::string_view{} : device.substr(next);
    const size_t eq = item.find('=');
    const bool followsNmea = baudMayFollow;
    baudMayFollow = false;
    if (eq == std::string_view::npos) {
      if (followsNmea && !ReadBaud(item, s.nmeaBaud)) continue;
      error.assign(1, '"').append(item).append("\" is not KEY=VALUE");
      if (followsNmea) error += " nor a GPS baud rate (4800 ... 115200)";
      return std::nullopt;
    }
    const std::string_view key = Trim(item.substr(0, eq));
    const std::string_view value = Trim(item.substr(eq + 1));
    if (!IsKey(key)) {
      error = "unknown option \"" + std::string(key) + "\"";
      return std::nullopt;
    }
    if (const auto problem = ReadItem(key, value, options)) {
      error = std::string(key) + "= " + *problem;
      return std::nullopt;
    }
    baudMayFollow = key == "nmea";
  }
  if (s.input.empty() == s.device.empty()) {
    error = "name either input=FILE or device=NAME";
  } else if (!s.nmea.empty() && !s.gpsd.empty()) {
    error = "name either nmea= or gpsd=, not both";
  } else if (!s.input.empty() && (!s.nmea.empty() || !s.gpsd.empty())) {
    error = "a recording takes its time from start=, not from a GPS";
  } else if (!s.device.empty() && s.start) {
    error = "start= is for a recording; live input takes the GPS or the computer's clock";
  } else if (!s.device.empty() && options.speed != 1.0) {
    error = "speed= is for a recording; live input runs in real time";
  } else {
    return options;
  }
  return std::nullopt;
}

}  // namespace zelvoran::dsp
