// Fuzzes what the software board reads of gpsd's reports: a run of reports as libgps leaves
// them (which fields are set, the fix's mode, its time) arriving at times the input chooses,
// between PPS edges. A report names a second of the day, or loses the fix, or says nothing,
// and an edge is named by a second of the day or not at all. (libgps's own unpacking of the
// daemon's text is not driven here: it loops without end on some damaged reports.)
#include <gps.h>

#include <cstring>

#include "dsp/edge_labels.h"
#include "dsp/gpsd_utc.h"

namespace {

struct Step {
  uint8_t flags;    // bit 0: MODE_SET, bit 1: TIME_SET, bit 2: an edge before the report
  uint8_t mode;     // the fix's mode, 0..3 as gpsd's
  int64_t seconds;  // the fix's time, seconds since the epoch
  uint16_t gapMs;   // since the step before
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zelvoran::dsp;
  EdgeLabels labels;
  gps_data_t report{};
  double clock = 1.7e9;
  for (size_t at = 0; at + sizeof(Step) <= size; at += sizeof(Step)) {
    Step step;
    std::memcpy(&step, data + at, sizeof step);
    clock += step.gapMs / 1000.0;
    if ((step.flags & 4) != 0) {
      const int32_t second = labels.SecondOfEdge(clock - 0.1);
      if (second < -1 || second >= 86400) __builtin_trap();
    }
    report.set = ((step.flags & 1) != 0 ? MODE_SET : 0) | ((step.flags & 2) != 0 ? TIME_SET : 0);
    report.fix.mode = step.mode % 4;
    report.fix.time.tv_sec = static_cast<time_t>(step.seconds);
    const GpsdReport read = ReadGpsdReport(report);
    if (read.kind == GpsdReport::Kind::kLost) labels.Lost();
    if (read.kind != GpsdReport::Kind::kSecond) continue;
    if (read.second < 0 || read.second >= 86400) __builtin_trap();
    labels.Heard(clock, read.second);
  }
  return 0;
}
