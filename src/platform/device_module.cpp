// Loading a device module with the system's dynamic loader.
#include "platform/device_module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace zelvoran {
namespace {

std::string ProgramDir() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("./") : exe.parent_path().string() + "/";
}

// The table of the module in `file`, or nullptr with the loader's reason.
const DeviceModuleTable* LoadTable(const std::string& file, std::string& reason) {
  // RTLD_LOCAL: the module's own copies of the receiver's code stay its own.
  void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    reason = why != nullptr ? why : "cannot be loaded";
    return nullptr;
  }
  auto entry = reinterpret_cast<DeviceModuleEntry>(::dlsym(handle, "zelvoran_device_module"));
  const DeviceModuleTable* table = entry != nullptr ? entry() : nullptr;
  if (table == nullptr || table->abi != kDeviceModuleAbi) {
    reason = file + " is not a device module of this version";
    ::dlclose(handle);
    return nullptr;
  }
  return table;  // kept loaded for the rest of the run: its devices may still be in use
}

}  // namespace

std::string_view EntryKind(std::string_view entry) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!entry.empty() && blank(entry.front())) entry.remove_prefix(1);
  entry = entry.substr(0, entry.find(','));
  while (!entry.empty() && blank(entry.back())) entry.remove_suffix(1);
  return entry;
}

std::vector<std::string> DeviceModuleFiles(std::string_view kind, const std::string& programDir) {
  const std::string name = "zelvoran-" + std::string(kind) + "-device.so";
  return {programDir + name, programDir + "../lib/zelvoran/" + name};
}

const DeviceModule* DeviceModule::Load(std::string_view kind, std::string& error) {
  static std::mutex mutex;
  static std::map<std::string, std::unique_ptr<DeviceModule>, std::less<>> loaded;
  const std::scoped_lock lock(mutex);
  if (const auto it = loaded.find(kind); it != loaded.end()) return it->second.get();
  std::string reasons;
  for (const std::string& file : DeviceModuleFiles(kind, ProgramDir())) {
    if (::access(file.c_str(), F_OK) != 0) continue;
    std::string reason;
    if (const DeviceModuleTable* table = LoadTable(file, reason)) {
      auto& module = loaded[std::string(kind)];
      module.reset(new DeviceModule(table));
      return module.get();
    }
    reasons += (reasons.empty() ? "" : "; ") + reason;
  }
  error = reasons.empty() ? "the module zelvoran-" + std::string(kind) +
                                "-device.so is neither beside the program nor in ../lib/zelvoran/"
                          : reasons;
  return nullptr;
}

OpenedDevice DeviceModule::Open(const std::string& entry, DeviceModuleReport report,
                                void* context) const {
  char error[512] = {};
  CommDevice* device = table_->open(entry.c_str(), report, context, error, sizeof error);
  if (device == nullptr) return OpenedDevice::Refused(error[0] != '\0' ? error : "does not open");
  return std::unique_ptr<CommDevice>(device);
}

}  // namespace zelvoran
