// Each option once; values checked here so that the program fails before it opens anything.
#include "dsp/dsp_options.h"

#include <cmath>
#include <cstdlib>
#include <set>

namespace zelvoran::dsp {
namespace {

bool ParseNumber(const std::string& text, double& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return end == text.c_str() + text.size() && std::isfinite(value);
}

}  // namespace

std::optional<double> ParseStartTime(const std::string& text) {
  if (text.size() < 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  for (size_t i : {0, 1, 3, 4, 6, 7}) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  const int h = std::stoi(text.substr(0, 2));
  const int m = std::stoi(text.substr(3, 2));
  double s = std::stoi(text.substr(6, 2));
  if (text.size() > 8) {
    double fraction = 0;
    if (text[8] != '.' || text.size() == 9 || !ParseNumber(text.substr(8), fraction) ||
        text.find_first_not_of("0123456789", 9) != std::string::npos) {
      return std::nullopt;
    }
    s += fraction;
  }
  if (h > 23 || m > 59 || s >= 60) return std::nullopt;
  return h * 3600.0 + m * 60.0 + s;
}

std::variant<DspOptions, std::string> ParseDspArgs(const std::vector<std::string>& args) {
  DspOptions o;
  std::set<std::string> seen;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& name = args[i];
    if (name.rfind("--", 0) != 0) return "unexpected " + name;
    if (!seen.insert(name).second) return name + " is given twice";
    if (i + 1 >= args.size()) return name + " needs a value";
    const std::string& value = args[++i];
    if (name == "--input") {
      o.input = value;
    } else if (name == "--device") {
      o.device = value;
    } else if (name == "--start") {
      o.start = ParseStartTime(value);
      if (!o.start) return "--start must be HH:MM:SS or HH:MM:SS.s, not " + value;
    } else if (name == "--pps") {
      if (value == "left") {
        o.pps = PpsChannel::Left;
      } else if (value == "right") {
        o.pps = PpsChannel::Right;
      } else if (value == "none") {
        o.pps = PpsChannel::None;
      } else {
        return "--pps must be left, right or none, not " + value;
      }
    } else if (name == "--polarity") {
      if (value == "rising") {
        o.polarity = PpsPolarity::Rising;
      } else if (value == "falling") {
        o.polarity = PpsPolarity::Falling;
      } else if (value == "auto") {
        o.polarity = PpsPolarity::Auto;
      } else {
        return "--polarity must be rising, falling or auto, not " + value;
      }
    } else if (name == "--nmea") {
      const size_t comma = value.find(',');
      o.nmea = value.substr(0, comma);
      if (comma != std::string::npos) {
        double baud = 0;
        if (!ParseNumber(value.substr(comma + 1), baud) || baud < 300 || baud > 921600 ||
            baud != std::floor(baud)) {
          return "--nmea wants DEVICE[,BAUD] with a baud rate, not " + value;
        }
        o.nmeaBaud = static_cast<int>(baud);
      }
      if (o.nmea.empty()) return "--nmea needs a device";
    } else if (name == "--gpsd") {
      const size_t colon = value.rfind(':');
      double port = 0;
      if (colon == std::string::npos || colon == 0 || !ParseNumber(value.substr(colon + 1), port) ||
          port < 1 || port > 65535 || port != std::floor(port)) {
        return "--gpsd must be HOST:PORT, not " + value;
      }
      o.gpsd = value;
    } else if (name == "--capture") {
      o.capture = value;
    } else if (name == "--link") {
      o.link = value;
    } else if (name == "--seconds") {
      double seconds = 0;
      if (!ParseNumber(value, seconds) || seconds <= 0) {
        return "--seconds must be a number above 0, not " + value;
      }
      o.seconds = seconds;
    } else {
      return "unknown option " + name;
    }
  }
  if (o.input.empty() == o.device.empty()) return "give either --input FILE or --device NAME";
  if (!o.nmea.empty() && !o.gpsd.empty()) return "give either --nmea or --gpsd, not both";
  if (!o.input.empty() && !o.start)
    return "a recording needs --start HH:MM:SS, the UTC of its first sample";
  if (!o.input.empty() && (!o.nmea.empty() || !o.gpsd.empty())) {
    return "--nmea and --gpsd are for live input; a recording is timed by --start";
  }
  if (!o.device.empty() && o.start)
    return "--start is for a recording; live input is timed by its clock";
  if (o.device == "list" && seen.size() > 1) return "--device list takes no other option";
  return o;
}

}  // namespace zelvoran::dsp
