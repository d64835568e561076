// The receiver's program-wide variables: one instance per run, shared by reference. Each part
// is declared beside the component that writes it; this is their composition.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "link/link_state.h"
#include "texts/receiver_settings.h"
#include "timing/period_analysis.h"
#include "timing/time_base_state.h"

namespace zelvoran {

// Where a window stood on the screen (its frame's top-left corner) and whether it showed.
struct WindowPlace {
  int32_t left = 0;
  int32_t top = 0;
  bool shown = false;
  bool operator==(const WindowPlace&) const = default;
};

// The windows whose places the settings file keeps: the main window, the log and statistics
// windows, the eight waterfalls, then the ionograms.
enum PlacedWindow {
  kMainPlace,
  kLogPlace,
  kStatPlace,
  kFirstWaterfallPlace,
  kIonogramPlace = kFirstWaterfallPlace + 8,
  kPlacedWindows
};

// What only the windows write.
struct WindowState {
  int16_t SelectedWaterfall = 0;
  // Nothing for a window whose place is not known yet: it starts where it always did.
  std::array<std::optional<WindowPlace>, kPlacedWindows> Places{};
  // The log, statistics and waterfall windows stay above the main window.
  bool StayOnTop = true;
};

struct ReceiverState : TimeBaseState,
                       ReceiverSettings,
                       LinkState,
                       DecoderState,
                       ChirpRing,
                       WindowState {};

}  // namespace zelvoran
