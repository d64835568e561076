// The options of zelvoran-dsp:
//   zelvoran-dsp (--input FILE | --device NAME) [--start HH:MM:SS[.s]] [--pps left|right|none]
//                [--polarity rising|falling|auto] [--nmea DEVICE[,BAUD] | --gpsd HOST:PORT]
//                [--capture FILE] [--link PATH] [--seconds N]
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "dsp/software_board.h"

namespace zelvoran::dsp {

struct DspOptions {
  std::string input;            // a recording
  std::string device;           // a sound card; "list" lists them
  std::optional<double> start;  // UTC second of day of the recording's first sample
  std::optional<PpsChannel> pps;
  PpsPolarity polarity = PpsPolarity::Auto;  // the on-time edge until the receiver says
  std::string nmea;
  int nmeaBaud = 4800;
  std::string gpsd;
  std::string capture;  // "-": standard output
  std::string link;
  std::optional<double> seconds;
};

// The options, or the one line that says what is wrong with them.
std::variant<DspOptions, std::string> ParseDspArgs(const std::vector<std::string>& args);

// "HH:MM:SS" or "HH:MM:SS.s..." as a second of day.
std::optional<double> ParseStartTime(const std::string& text);

}  // namespace zelvoran::dsp
