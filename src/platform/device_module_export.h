// The table a device module gives the receiver, made from the module's own kind of device:
// the module names how an entry is claimed, parsed and opened, and this header turns that
// into the C functions the table holds (no exception and no C++ object crosses the table but
// the device itself).
#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "platform/device_module.h"

namespace zelvoran {

// `Kind` has three static functions:
//   bool Claims(const char* entry);
//   std::optional<Options> Parse(const char* entry, std::string& why);
//   std::unique_ptr<Device> Open(const Options&, std::string& why, NoticeSink);
// where NoticeSink is a std::function<void(const std::string&)>.
template <class Kind>
class ExportedDevice {
 private:
  static void CopyError(const std::string& text, char* error, size_t errorSize) {
    if (errorSize == 0) return;
    const size_t n = std::min(text.size(), errorSize - 1);
    std::memcpy(error, text.data(), n);
    error[n] = '\0';
  }

  static int Claims(const char* entry) { return Kind::Claims(entry) ? 1 : 0; }

  static CommDevice* Open(const char* entry, DeviceModuleReport report, void* reportContext,
                          char* error, size_t errorSize) {
    std::string why;
    const auto options = Kind::Parse(entry, why);
    if (!options) {
      CopyError(why, error, errorSize);
      return nullptr;
    }
    std::function<void(const std::string&)> sink;
    if (report != nullptr) {
      sink = [report, reportContext](const std::string& text) {
        report(reportContext, text.c_str());
      };
    }
    auto device = Kind::Open(*options, why, std::move(sink));
    if (!device) {
      CopyError(why, error, errorSize);
      return nullptr;
    }
    return device.release();
  }

 public:
  static constexpr DeviceModuleTable kTable{kDeviceModuleAbi, Claims, Open};
};

}  // namespace zelvoran
