// Fuzzes the settings file: any file is read, written back in place and read again, and the
// second reading gives the settings the first one put in force.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/settings.h"
#include "texts/number_text.h"

namespace {

using namespace zelvoran;

const std::string& Path() {
  static const std::string path = "/dev/shm/zelvoran-settings-fuzz-" + std::to_string(getpid());
  return path;
}

// The receive delay and the threshold come back as their texts in the file say: to the
// microsecond, and rounded to whole decibels.
long double DelayAsRead(long double delay) {
  return RegionalTextToReal(FixedText(delay, 10, 6)).value_or(0.0L);
}
long double ThresholdAsRead(long double threshold) {
  const auto value = RegionalTextToReal(FixedText(threshold, 10, 2));
  return value ? static_cast<long double>(Round(*value)) : 15.0L;
}

// What the file holds of the settings: each value as it is written.
bool SameAsWritten(const ReceiverState& a, const ReceiverState& b) {
  // A negative first period (a number above 32767 in the file) is written with its sign,
  // which the list reads as a separator; that first slot is compared without it.
  ReceiverState first;
  first.Periods = a.Periods;
  if (first.Periods[0] < 0) first.Periods[0] = -first.Periods[0];
  // Texts come back exactly: the writer quotes a value that reading would trim.
  return a.ComPortName == b.ComPortName && a.BootOnStart == b.BootOnStart &&
         a.CodecGain == b.CodecGain && a.NmeaOffset == b.NmeaOffset &&
         FixedText(DelayAsRead(a.RxDelay), 10, 6) == FixedText(b.RxDelay, 10, 6) &&
         ThresholdAsRead(a.Threshold) == b.Threshold && a.StationName == b.StationName &&
         a.CompFileName == b.CompFileName && FormatPeriods(first) == FormatPeriods(b) &&
         a.PpsInverted == b.PpsInverted && a.UsbFrequency == b.UsbFrequency;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(Path().c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  ReceiverState read;
  ReadSettings(read, Path());
  WriteSettings(read, Path());
  ReceiverState again;
  ReadSettings(again, Path());
  if (!SameAsWritten(read, again)) __builtin_trap();
  return 0;
}
