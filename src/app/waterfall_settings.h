// The waterfalls' period slots and chirp times in the settings file, section [waterfalls]:
// "waterfall1=SLOT,CHIRP-MS", with -1 for an idle window. Older files have no such section:
// every window then starts idle on the first slot, as it always did.
#pragma once

#include "app/receiver.h"
#include "platform/profile.h"

namespace zelvoran {

inline constexpr const char* kWaterfallsSection = "waterfalls";

// Gives each waterfall the slot and chirp time the file names for it. A slot beyond the list
// or a chirp time that does not fit the slot's period leaves that window idle on slot 0.
void ReadWaterfallSettings(Receiver& receiver, const ProfileFile& file);
void SetWaterfallKeys(const Receiver& receiver, ProfileFile& file);

}  // namespace zelvoran
