#include "sdr/sdr_device_options.h"

#include "options/option_values.h"

namespace zelvoran::sdr {
namespace {

const options::Range kSpeeds{0, 1000, true};
const options::Range kRates{1e3, 1e9};
const options::Range kGains{-100, 200};
const options::Range kMhz{0.001, 7000};
const options::Range kKhz{1, 7e6};

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::optional<std::string> ReadItem(std::string_view key, std::string_view value,
                                    SdrDeviceOptions& options) {
  SdrOptions& s = options.source;
  double x = 0;
  if (key == "pps") {
    if (!value.empty()) return "takes no value";
    s.ppsInjected = true;
    return std::nullopt;
  }
  if (value.empty()) return "needs a value";
  std::optional<std::string> problem;
  if (key == "input") {
    s.input = value;
  } else if (key == "out") {
    s.out = value;
  } else if (key == "nmea") {
    s.nmea = value;
  } else if (key == "gpsd") {
    s.gpsd = value;
  } else if (key == "speed") {
    problem = options::ReadDecimal(value, kSpeeds, options.speed);
  } else if (key == "rate") {
    problem = options::ReadDecimal(value, kRates, s.rate);
  } else if (key == "gain") {
    if (!(problem = options::ReadDecimal(value, kGains, x))) s.gainDb = x;
  } else if (key == "centre") {
    if (!(problem = options::ReadDecimal(value, kMhz, x))) s.centreHz = x * 1e6;
  } else if (key == "dial") {
    if (!(problem = options::ReadDecimal(value, kKhz, x))) s.dialHz = x * 1e3;
  } else {
    return "is not a key of the sdr entry";
  }
  return problem;
}

}  // namespace

bool IsSdrDevice(std::string_view device) {
  device = Trim(device);
  return device == "sdr" || device.substr(0, 4) == "sdr,";
}

std::optional<SdrDeviceOptions> ParseSdrDevice(std::string_view device, std::string& error) {
  device = Trim(device);
  SdrDeviceOptions options;
  std::string_view rest = device.size() > 3 ? device.substr(4) : std::string_view();
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    std::string_view item = Trim(rest.substr(0, comma));
    const size_t equals = item.find('=');
    const std::string_view key = Trim(item.substr(0, equals));
    if (key == "device") {
      options.source.device = Trim(rest.substr(rest.find('=') + 1));
      break;
    }
    const std::string_view value =
        equals == std::string_view::npos ? std::string_view() : Trim(item.substr(equals + 1));
    if (auto problem = ReadItem(key, value, options)) {
      error = std::string(key) + " " + *problem;
      return std::nullopt;
    }
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  SdrOptions& s = options.source;
  if (s.input.empty() == s.device.empty()) {
    error = "give one of input=FILE and device=ARGS";
    return std::nullopt;
  }
  if (!s.dialHz) {
    error = "dial=KHZ is needed: the receiver hears the SDR as a board at that dial";
    return std::nullopt;
  }
  if (!s.device.empty() && !s.centreHz) {
    error = "device= needs centre=MHZ";
    return std::nullopt;
  }
  return options;
}

}  // namespace zelvoran::sdr
