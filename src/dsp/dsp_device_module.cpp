// The software board as a device module: the receiver loads it, and with it the sound, GPS and
// FFT libraries, only when a [ports] entry names "dsp".
#include "dsp/dsp_device.h"
#include "platform/device_module_export.h"

namespace {

struct DspKind {
  static bool Claims(const char* entry) { return zelvoran::dsp::IsDspDevice(entry); }
  static auto Parse(const char* entry, std::string& why) {
    return zelvoran::dsp::ParseDspDevice(entry, why);
  }
  static auto Open(const zelvoran::dsp::DspDeviceOptions& options, std::string& why,
                   zelvoran::dsp::NoticeSink sink) {
    return zelvoran::dsp::OpenDspDevice(options, why, std::move(sink));
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const zelvoran::DeviceModuleTable*
zelvoran_device_module() {
  return &zelvoran::ExportedDevice<DspKind>::kTable;
}
