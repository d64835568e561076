// The receiver's program-wide variables: one instance per run, shared by reference. Each part
// is declared beside the component that writes it; this is their composition.
#pragma once

#include <cstdint>

#include "link/link_state.h"
#include "texts/receiver_settings.h"
#include "timing/period_analysis.h"
#include "timing/time_base_state.h"

namespace zelvoran {

// What only the windows write.
struct WindowState {
  int16_t SelectedWaterfall = 0;
};

struct ReceiverState : TimeBaseState,
                       ReceiverSettings,
                       LinkState,
                       DecoderState,
                       ChirpRing,
                       WindowState {};

}  // namespace zelvoran
