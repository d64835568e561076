// The "sdr" entry of the [ports] section: zelvoran-sdr inside the receiver. Comma-separated
// KEY=VALUE items after "sdr"; "device=" takes the rest of the entry, since SoapySDR's own
// arguments are comma-separated too:
//   COM1=sdr,input=/home/me/band.sigmf-meta,dial=7150,pps,speed=10
//   COM1=sdr,input=/home/me/band.sigmf-meta,dial=7150,out=/home/me/ionograms
//   COM1=sdr,dial=7150,centre=7.2,rate=2400000,gain=30,pps,gpsd=localhost:2947,device=driver=rtlsdr
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sdr/sdr_options.h"

namespace zelvoran::sdr {

struct SdrDeviceOptions {
  SdrOptions source;   // input or device, dial, centre, rate, gain, pps, nmea or gpsd, out
  double speed = 1.0;  // a recording's seconds per wall-clock second
};

// True when the device text names the SDR.
bool IsSdrDevice(std::string_view device);

// The options, or nullopt with the one line that says what is wrong with them.
std::optional<SdrDeviceOptions> ParseSdrDevice(std::string_view device, std::string& error);

}  // namespace zelvoran::sdr
