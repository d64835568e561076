// The receiver's part of start-up, one routine for the windows and for zelvoran-replay, so
// that both bring the state and the models to their start in the same order.
#pragma once

#include <string>

#include "app/receiver.h"

namespace zelvoran {

// The decoder and the time base back to their start, the settings read from `settingsFile`
// (an empty name or a file that does not read gives every default), the eight waterfalls with
// cleared pictures on the slots and chirp times the file names (idle without), the statistics
// table empty and started at `now`, and no waterfall selected yet.
void StartReceiver(Receiver& receiver, const std::string& settingsFile, const std::string& now);

}  // namespace zelvoran
