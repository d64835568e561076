// The order is the main window's creation handler's: nothing is read from the settings before
// the decoder stands at its start, and the models start from the settings just read.
#include "app/start_up.h"

#include "app/settings.h"
#include "app/waterfall_settings.h"
#include "platform/profile.h"

namespace zelvoran {

void StartReceiver(Receiver& receiver, const std::string& settingsFile, const std::string& now) {
  ReceiverState& s = receiver.state();
  receiver.ResetDecoder();
  // Read once for the settings and the waterfalls' choices.
  const ProfileFile file = ProfileFile::Load(settingsFile).value_or(ProfileFile{});
  ReadSettings(s, file);
  for (int i = 0; i < kWaterfalls; ++i) receiver.waterfall(i).Reset();
  ReadWaterfallSettings(receiver, file);
  receiver.stats().Start(now);
  s.SelectedWaterfall = -1;
}

}  // namespace zelvoran
