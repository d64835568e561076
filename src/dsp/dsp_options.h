// The options of zelvoran-dsp:
//   zelvoran-dsp (--input FILE | --device NAME) [--start HH:MM:SS[.s]] [--pps left|right|none]
//                [--polarity rising|falling|auto] [--nmea DEVICE[,BAUD] | --gpsd HOST[:PORT]]
//                [--capture FILE] [--link PATH] [--seconds N]
// and the values they share with the items of the device entry "dsp".
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/software_board.h"
#include "options/command_line.h"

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

// The options, or how the program ends: after its help, its version or a problem.
options::Parsed<DspOptions> ParseDspArgs(const std::vector<std::string>& args);

// Each reads one value into `into` and says nothing, or says what is wrong in words that
// follow the option's name.
std::optional<std::string> ReadPps(std::string_view text, std::optional<PpsChannel>& into);
std::optional<std::string> ReadPolarity(std::string_view text, PpsPolarity& into);
// A GPS's baud rate: 4800, 9600, 19200, 38400, 57600 or 115200.
std::optional<std::string> ReadBaud(std::string_view text, int& into);
// "HOST", "HOST:PORT" or "[v6address]:PORT", the port from 1 to 65535.
std::optional<std::string> ReadGpsd(std::string_view text, std::string& into);

}  // namespace zelvoran::dsp
