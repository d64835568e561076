// Reads the options of the board stand-in's port entry.
#include "board/sim_options.h"

namespace zelvoran::board {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

bool IsSimDevice(std::string_view device) {
  device = Trim(device);
  return device == "sim" || device.substr(0, 4) == "sim,";
}

std::optional<SimOptions> ParseSimOptions(std::string_view device) {
  device = Trim(device);
  if (!IsSimDevice(device)) return std::nullopt;
  SimOptions options;
  device.remove_prefix(3);
  while (!device.empty()) {
    device.remove_prefix(1);  // the comma
    const size_t next = device.find(',');
    const std::string_view item = Trim(device.substr(0, next));
    device = next == std::string_view::npos ? std::string_view{} : device.substr(next);
    const size_t eq = item.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view key = Trim(item.substr(0, eq));
    const std::string_view value = Trim(item.substr(eq + 1));
    if (key == "speed") {
      if (options::ReadDecimal(value, kSimSpeeds, options.speed)) return std::nullopt;
    } else if (key == "scenario" && !value.empty()) {
      options.scenarioFile = std::string(value);
    } else {
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace zelvoran::board
