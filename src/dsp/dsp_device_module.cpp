// The software board as a device module: the receiver loads it, and with it the sound, GPS and
// FFT libraries, only when a [ports] entry names "dsp".
#include <algorithm>
#include <cstring>
#include <string>

#include "dsp/dsp_device.h"
#include "platform/device_module.h"

namespace {

using zelvoran::CommDevice;
using zelvoran::DeviceModuleReport;
using zelvoran::DeviceModuleTable;

void CopyError(const std::string& text, char* error, size_t errorSize) {
  if (errorSize == 0) return;
  const size_t n = std::min(text.size(), errorSize - 1);
  std::memcpy(error, text.data(), n);
  error[n] = '\0';
}

int Claims(const char* entry) {
  return zelvoran::dsp::IsDspDevice(entry) ? 1 : 0;
}

CommDevice* Open(const char* entry, DeviceModuleReport report, void* reportContext, char* error,
                 size_t errorSize) {
  std::string why;
  const auto options = zelvoran::dsp::ParseDspDevice(entry, why);
  if (!options) {
    CopyError(why, error, errorSize);
    return nullptr;
  }
  zelvoran::dsp::NoticeSink sink;
  if (report != nullptr) {
    sink = [report, reportContext](const std::string& text) {
      report(reportContext, text.c_str());
    };
  }
  auto device = zelvoran::dsp::DspDevice::Open(*options, why, sink);
  if (!device) {
    CopyError(why, error, errorSize);
    return nullptr;
  }
  return device.release();
}

constexpr DeviceModuleTable kTable{zelvoran::kDeviceModuleAbi, Claims, Open};

}  // namespace

extern "C" __attribute__((visibility("default"))) const DeviceModuleTable*
zelvoran_device_module() {
  return &kTable;
}
