// Opens the live sources: a sound card through PortAudio, UTC from NMEA or gpsd.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "dsp/audio_source.h"
#include "dsp/utc_source.h"

namespace zelvoran::dsp {

std::unique_ptr<AudioSource> OpenCaptureDevice(const std::string& name, std::string& error);
void ListCaptureDevices(std::ostream& out);
std::unique_ptr<UtcSource> OpenNmeaUtc(const std::string& device, int baud, std::string& error);
std::unique_ptr<UtcSource> OpenGpsdUtc(const std::string& hostPort, std::string& error);

}  // namespace zelvoran::dsp
