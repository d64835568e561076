#include "sdr/sdr_device_options.h"

#include "options/entry_items.h"
#include "options/option_values.h"

namespace zelvoran::sdr {
namespace {

const options::Range kSpeeds{0, 1000, true};
const options::Range kRates{1e3, 1e9};
const options::Range kGains{-100, 200};
const options::Range kMhz{0.001, 7000};
const options::Range kKhz{1, 7e6};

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
  return options::EntryItems(device, "sdr").OfKind();
}

std::optional<SdrDeviceOptions> ParseSdrDevice(std::string_view device, std::string& error) {
  options::EntryItems items(device, "sdr");
  SdrDeviceOptions options;
  options::EntryItem item;
  while (items.Next(item)) {
    if (item.text.empty()) {
      error = "an empty item: two commas together, or one at the end";
      return std::nullopt;
    }
    if (item.key == "device") {
      options.source.device = items.ValueToTheEnd();
      break;
    }
    if (auto problem = ReadItem(item.key, item.value, options)) {
      error = std::string(item.key) + " " + *problem;
      return std::nullopt;
    }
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
