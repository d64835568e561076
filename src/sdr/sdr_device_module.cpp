// The SDR as a device module: the receiver loads it, and with it SoapySDR and the GPS and FFT
// libraries, only when a [ports] entry names "sdr".
#include "platform/device_module_export.h"
#include "sdr/sdr_device.h"

namespace {

struct SdrKind {
  static bool Claims(const char* entry) { return zelvoran::sdr::IsSdrDevice(entry); }
  static auto Parse(const char* entry, std::string& why) {
    return zelvoran::sdr::ParseSdrDevice(entry, why);
  }
  static auto Open(const zelvoran::sdr::SdrDeviceOptions& options, std::string& why,
                   zelvoran::dsp::NoticeSink sink) {
    return zelvoran::sdr::OpenSdrDevice(options, why, std::move(sink));
  }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const zelvoran::DeviceModuleTable*
zelvoran_device_module() {
  return &zelvoran::ExportedDevice<SdrKind>::kTable;
}
