// The dial frequency typed into the main window, in kHz.
#pragma once

#include <string>
#include <string_view>

#include "app/receiver_state.h"

namespace zelvoran {

struct FrequencyEntry {
  bool accepted;        // the text was a frequency between 0 and 30000 kHz, both excluded
  std::string text;     // what the box shows afterwards: the frequency in force, 1 decimal
  std::string refusal;  // why the text was not taken, with the range; empty when it was
};

// Takes the typed text into UsbFrequency (kHz x 10, halves to even) when it is valid.
FrequencyEntry ApplyFrequency(ReceiverState& s, std::string_view typed);
// The frequency in force as the box shows it, "7150.0"; "0.0" before any valid entry.
std::string FrequencyText(const ReceiverState& s);

}  // namespace zelvoran
