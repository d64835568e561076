// The live sources behind the factories zelvoran-dsp and the `dsp` device call.
#include "dsp/live_sources.h"

#include "dsp/capture_device.h"
#include "dsp/gpsd_utc.h"
#include "dsp/nmea_utc.h"

namespace zelvoran::dsp {

void ListCaptureDevices(std::ostream& out) {
  CaptureDevice::List(out);
}

std::unique_ptr<UtcSource> OpenNmeaUtc(const std::string& device, int baud, std::string& error) {
  return NmeaUtc::Open(device, baud, error);
}

std::unique_ptr<UtcSource> OpenGpsdUtc(const std::string& hostPort, std::string& error) {
  return GpsdUtc::Open(hostPort, error);
}

}  // namespace zelvoran::dsp
