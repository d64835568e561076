// The "sim" entry of the [ports] section: "sim", optionally followed by comma-separated
// options, for example "sim,speed=60,scenario=/home/me/sounders.txt".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "options/option_values.h"

namespace zelvoran::board {

// The stand-in's speeds, for speed= and zelvoran-board's --speed alike.
inline const options::Range kSimSpeeds{0, 100000, true};

struct SimOptions {
  double speed = 1.0;        // board milliseconds per wall-clock millisecond
  std::string scenarioFile;  // empty: the built-in scenario
};

// True when the device text names the board stand-in.
bool IsSimDevice(std::string_view device);

// Nothing when an option is unknown or its value is not a number in range.
std::optional<SimOptions> ParseSimOptions(std::string_view device);

}  // namespace zelvoran::board
