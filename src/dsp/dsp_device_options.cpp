// Reads the software board's port entry: comma-separated KEY=VALUE items after "dsp". The
// baud rate of "nmea=DEVICE,BAUD" is the one item without a key.
#include "dsp/dsp_device_options.h"

#include "options/entry_items.h"
#include "options/option_values.h"

namespace zelvoran::dsp {
namespace {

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
  return options::EntryItems(device, "dsp").OfKind();
}

std::optional<DspDeviceOptions> ParseDspDevice(std::string_view device, std::string& error) {
  options::EntryItems items(device, "dsp");
  if (!items.OfKind()) {
    error = "not a software board entry";
    return std::nullopt;
  }
  DspDeviceOptions options;
  DspOptions& s = options.source;
  bool baudMayFollow = false;
  options::EntryItem item;
  while (items.Next(item)) {
    const bool followsNmea = baudMayFollow;
    baudMayFollow = false;
    if (!item.keyed) {
      if (followsNmea && !ReadBaud(item.text, s.nmeaBaud)) continue;
      error.assign(1, '"').append(item.text).append("\" is not KEY=VALUE");
      if (followsNmea) error += " nor a GPS baud rate (4800 ... 115200)";
      return std::nullopt;
    }
    if (!IsKey(item.key)) {
      error = "unknown option \"" + std::string(item.key) + "\"";
      return std::nullopt;
    }
    if (const auto problem = ReadItem(item.key, item.value, options)) {
      error = std::string(item.key) + "= " + *problem;
      return std::nullopt;
    }
    baudMayFollow = item.key == "nmea";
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
