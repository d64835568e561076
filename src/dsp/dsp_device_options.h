// The "dsp" entry of the [ports] section: the software board in-process, for example
//   COM1=dsp,input=/home/me/band.flac,start=12:00:00,speed=10
//   COM1=dsp,device=USB Audio,nmea=/dev/ttyACM0,9600
//   COM1=dsp,device=USB Audio,gpsd=localhost:2947
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dsp/dsp_options.h"

namespace zelvoran::dsp {

struct DspDeviceOptions {
  DspOptions source;   // input or device, start, pps, nmea (and its baud) or gpsd
  double speed = 1.0;  // a recording's seconds per wall-clock second
};

// True when the device text names the software board.
bool IsDspDevice(std::string_view device);

// The options, or the one line that says what is wrong with them.
std::optional<DspDeviceOptions> ParseDspDevice(std::string_view device, std::string& error);

}  // namespace zelvoran::dsp
