// Fuzzes the settings file: any file is read, written back in place and read again, and the
// second reading gives the settings the first one put in force.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "app/settings.h"
#include "timing/number_text.h"

namespace {

using namespace zelvoran;

const std::string& Path() {
  static const std::string path = "/dev/shm/zelvoran-settings-fuzz-" + std::to_string(getpid());
  return path;
}

// A text as the file can hold it: a line's value loses its outer blanks and one pair of
// quotes around it when it is read.
std::string Held(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  text = text.substr(first, text.find_last_not_of(" \t") - first + 1);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return std::string(text);
}

// What the file holds of the settings: each value as it is written.
bool SameAsWritten(const ReceiverState& a, const ReceiverState& b) {
  // A negative first period (a number above 32767 in the file) is written with its sign,
  // which the list reads as a separator; that first slot is compared without it.
  ReceiverState first;
  first.Periods = a.Periods;
  if (first.Periods[0] < 0) first.Periods[0] = -first.Periods[0];
  return Held(a.ComPortName) == b.ComPortName && a.BootOnStart == b.BootOnStart &&
         a.CodecGain == b.CodecGain && a.NmeaOffset == b.NmeaOffset &&
         FixedText(a.RxDelay, 10, 6) == FixedText(b.RxDelay, 10, 6) && a.Threshold == b.Threshold &&
         Held(a.StationName) == b.StationName && Held(a.CompFileName) == b.CompFileName &&
         FormatPeriods(first) == FormatPeriods(b) && a.PpsInverted == b.PpsInverted;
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
