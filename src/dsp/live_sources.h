// The live sources: the sound inputs listed, UTC from NMEA or gpsd opened.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "dsp/audio_source.h"
#include "dsp/utc_source.h"

namespace zelvoran::dsp {

void ListCaptureDevices(std::ostream& out);
std::unique_ptr<UtcSource> OpenNmeaUtc(const std::string& device, int baud, std::string& error);
std::unique_ptr<UtcSource> OpenGpsdUtc(const std::string& hostPort, std::string& error);

}  // namespace zelvoran::dsp
