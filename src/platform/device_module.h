// A kind of device built as a module of its own (the software board), loaded the first time
// a [ports] entry names it: the receiver then loads the sound, GPS and FFT libraries only
// when it uses them, not at every start.
//
// A module is a shared object named zelvoran-KIND-device.so, beside the program (a build or
// portable folder) or in ../lib/zelvoran/ (installed), that exports one C function,
// zelvoran_device_module, giving the table below.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/comm.h"

namespace zelvoran {

// Bumped whenever the table or the classes it hands over change.
inline constexpr uint32_t kDeviceModuleAbi = 3;

extern "C" {
// Told each notice of a device (on whichever thread made it).
using DeviceModuleReport = void (*)(void* context, const char* text);

struct DeviceModuleTable {
  uint32_t abi;
  // Non-zero when the [ports] entry names this kind of device.
  int (*claims)(const char* entry);
  // The device for the entry, or nullptr with the reason in `error` (`errorSize` bytes, the
  // text cut to fit and ended with a NUL).
  CommDevice* (*open)(const char* entry, DeviceModuleReport report, void* reportContext,
                      char* error, size_t errorSize);
};

using DeviceModuleEntry = const DeviceModuleTable* (*)();
}

class DeviceModule {
 public:
  // The module of `kind` ("dsp"), loaded once and kept for the rest of the run; nullptr with
  // `error` saying which file was looked for and why it would not load.
  static const DeviceModule* Load(std::string_view kind, std::string& error);

  bool Claims(const std::string& entry) const { return table_->claims(entry.c_str()) != 0; }
  // The device, or the reason it did not open. `report` is told every notice of the device,
  // on the thread that made it, and must live as long as the device.
  OpenedDevice Open(const std::string& entry, DeviceModuleReport report, void* context) const;

 private:
  explicit DeviceModule(const DeviceModuleTable* table) : table_(table) {}
  const DeviceModuleTable* table_;
};

// The kind of device a [ports] entry names, its first word: "dsp" for " dsp,input=…".
std::string_view EntryKind(std::string_view entry);

// Where the module of `kind` is looked for, first to last, for a program in `programDir`
// (with its trailing "/").
std::vector<std::string> DeviceModuleFiles(std::string_view kind, const std::string& programDir);

}  // namespace zelvoran
