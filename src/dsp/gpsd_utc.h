// UTC seconds from gpsd through its client library: each report with a time and a fix
// names the PPS edge before it. A thread of its own watches the daemon.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "dsp/utc_source.h"

struct gps_data_t;

namespace zelvoran::dsp {

class GpsdUtc final : public UtcSource {
 public:
  // "HOST:PORT", "HOST" (port 2947) or "[v6address]:PORT". nullptr, with `error` saying
  // why, when gpsd does not answer there.
  static std::unique_ptr<GpsdUtc> Open(const std::string& hostPort, std::string& error);
  ~GpsdUtc() override;

  int32_t SecondOfEdge(double hostSeconds) override;
  int32_t SecondNear(double hostSeconds) override;

 private:
  struct Watch;
  explicit GpsdUtc(std::unique_ptr<Watch> watch);
  std::unique_ptr<Watch> watch_;
};

// What one report of gpsd's says of the edges.
struct GpsdReport {
  enum class Kind { kNothing, kLost, kSecond };
  Kind kind = Kind::kNothing;
  int32_t second = -1;  // kSecond: the UTC second of day it names, 0..86399
};
GpsdReport ReadGpsdReport(const gps_data_t& data);

// Splits "HOST:PORT"; false when it is not of that form.
bool SplitHostPort(const std::string& hostPort, std::string& host, std::string& port);

}  // namespace zelvoran::dsp
