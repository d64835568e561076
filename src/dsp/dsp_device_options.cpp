// Reads the software board's port entry: comma-separated KEY=VALUE items after "dsp". The
// baud rate of "nmea=DEVICE,BAUD" is the one item without a key.
#include "dsp/dsp_device_options.h"

#include <charconv>

#include "dsp/nmea_utc.h"

namespace zelvoran::dsp {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

template <typename Number>
bool ReadNumber(std::string_view text, Number& value) {
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  return res.ec == std::errc() && res.ptr == text.data() + text.size();
}

bool ReadPps(std::string_view text, PpsChannel& pps) {
  if (text == "left")
    pps = PpsChannel::Left;
  else if (text == "right")
    pps = PpsChannel::Right;
  else if (text == "none")
    pps = PpsChannel::None;
  else
    return false;
  return true;
}

}  // namespace

bool IsDspDevice(std::string_view device) {
  device = Trim(device);
  return device == "dsp" || device.substr(0, 4) == "dsp,";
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
      if (followsNmea && ReadNumber(item, s.nmeaBaud) && NmeaUtc::IsGpsBaud(s.nmeaBaud)) continue;
      error.assign(1, '"').append(item).append("\" is not KEY=VALUE");
      if (followsNmea) error += " nor a GPS baud rate (4800 ... 115200)";
      return std::nullopt;
    }
    const std::string_view key = Trim(item.substr(0, eq));
    const std::string_view value = Trim(item.substr(eq + 1));
    bool ok = !value.empty();
    if (key == "input") {
      s.input = value;
    } else if (key == "device") {
      s.device = value;
    } else if (key == "start") {
      s.start = ParseStartTime(std::string(value));
      ok = s.start.has_value();
    } else if (key == "pps") {
      PpsChannel pps{};
      ok = ReadPps(value, pps);
      s.pps = pps;
    } else if (key == "nmea") {
      s.nmea = value;
      baudMayFollow = true;
    } else if (key == "baud") {
      ok = ReadNumber(value, s.nmeaBaud) && NmeaUtc::IsGpsBaud(s.nmeaBaud);
    } else if (key == "gpsd") {
      s.gpsd = value;
    } else if (key == "speed") {
      ok = ReadNumber(value, options.speed) && options.speed > 0 && options.speed <= 1000;
    } else {
      error = "unknown option \"" + std::string(key) + "\"";
      return std::nullopt;
    }
    if (!ok) {
      error = "bad value in \"" + std::string(item) + "\"";
      return std::nullopt;
    }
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
