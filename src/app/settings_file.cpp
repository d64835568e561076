// Every key is set on the file as it stands on the disk, so lines and sections the receiver
// does not know (a hand-written comment, another program's section) stay.
#include "app/settings_file.h"

#include "app/settings.h"
#include "app/waterfall_settings.h"
#include "platform/port_map.h"
#include "platform/profile.h"

namespace zelvoran {

std::vector<PortDeviceChange> ChangedDevices(const std::vector<std::string>& before,
                                             const std::vector<std::string>& after) {
  std::vector<PortDeviceChange> changes;
  for (size_t i = 0; i < after.size(); ++i) {
    if (after[i].empty() || (i < before.size() && before[i] == after[i])) continue;
    changes.push_back({"COM" + std::to_string(i + 1), after[i]});
  }
  return changes;
}

std::optional<std::string> WriteSettingsFile(const Receiver& receiver, const std::string& fileName,
                                             WriteWhen when,
                                             const std::vector<PortDeviceChange>& devices) {
  std::string problem;
  auto file = ProfileFile::Load(fileName, &problem);
  // Writing over a file that could not be read would lose its other sections.
  if (!file) return "Cannot write the settings file " + problem;
  const std::string before = file->Text();
  SetSettingsKeys(receiver.state(), *file);
  SetWaterfallKeys(receiver, *file);
  SetWindowKeys(receiver.state(), *file);
  for (const PortDeviceChange& change : devices) {
    file->Set(kPortsSection, change.comName, change.device);
  }
  if (when == WriteWhen::kIfChanged && file->Text() == before) return std::nullopt;
  if (auto error = file->Save(fileName)) return "Cannot write the settings file " + *error;
  return std::nullopt;
}

}  // namespace zelvoran
