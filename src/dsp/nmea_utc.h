// UTC seconds from a serial GPS: its NMEA sentences read through the serial layer's tty
// device on a thread of their own, so sentences are timed as they arrive whatever the
// engine is doing.
#pragma once

#include <memory>
#include <string>

#include "dsp/utc_source.h"

namespace zelvoran::dsp {

class NmeaUtc final : public UtcSource {
 public:
  // Baud rates a GPS receiver uses, 4800 to 115200.
  static bool IsGpsBaud(int baud);
  // nullptr, with `error` saying why, when the device does not open as a terminal.
  static std::unique_ptr<NmeaUtc> Open(const std::string& device, int baud, std::string& error);
  ~NmeaUtc() override;

  int32_t SecondOfEdge(double hostSeconds) override;
  int32_t SecondNear(double hostSeconds) override;

 private:
  struct Reader;
  explicit NmeaUtc(std::unique_ptr<Reader> reader);
  std::unique_ptr<Reader> reader_;
};

}  // namespace zelvoran::dsp
