// What a waterfall window's controls do to its waterfall: the chirp-time entry, the period
// slot steps, the caption, the cursor readout and the selection list's text.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "display/waterfall.h"

namespace zelvoran {

struct ChirpEntry {
  bool accepted;        // the text became the chirp time in force (or emptied it)
  std::string text;     // what the chirp-time box shows afterwards
  std::string refusal;  // why the text was not taken, with the range; empty when it was
};

// Enter in the chirp-time box. An empty text makes the window idle; a number below the
// period becomes the chirp time (ms, halves to even); anything else changes nothing, and the
// box shows the chirp time in force (empty while idle).
ChirpEntry ApplyChirpTime(Waterfall& w, const std::string& typed);

// The chirp time in force as the box shows it, "123.450"; empty while idle.
std::string ChirpTimeText(const Waterfall& w);

// "Waterfall Display", or with the period and chirp texts while not idle. `idleOnlyAtMinusOne`
// is the spin buttons' test, which takes only -1 for idle.
std::string WaterfallCaption(const Waterfall& w, const std::string& periodText,
                             const std::string& chirpText, bool idleOnlyAtMinusOne);

// The period slot steps; false when the step is not taken.
bool PeriodDown(Waterfall& w);
bool PeriodUp(Waterfall& w);
// After a period change: true when the chirp time no longer fits the period.
bool ChirpBeyondPeriod(const Waterfall& w);

// "123.460 at 12.5 dB" for the pixel under the cursor, or "" off the plot or when idle.
std::string ReadoutText(const Waterfall& w, int x, int y);

// The name Save offers for the picture: "waterfall-300-12.357-2026-12-24.bmp" (the period,
// the chirp time or "idle", and the UTC date `isoDate`), with the sounder's name after the
// chirp time when it is known: "waterfall-300-78.012-Akrotiri_240-2026-12-24.bmp".
std::string PictureFileName(const Waterfall& w, const std::string& isoDate,
                            const std::string& sounder = "");

// The waterfall that shows a sounder of the statistics table: one already at its period and
// chirp time, else the first idle one, set to them. Its index, or -1 with the reason when no
// waterfall can show it.
struct SounderWaterfall {
  int index;
  std::string refusal;
};
SounderWaterfall SetWaterfallToSounder(const std::function<Waterfall&(int)>& waterfall,
                                       const std::array<int32_t, kPeriodSlots>& periods,
                                       uint16_t period, long double phase);

// The selection list's row of a waterfall: its number 1..8, then "idle" or its period and
// chirp time in seconds, "3  300:12.357".
std::string WaterfallListText(const Waterfall& w);
// The waterfall a key chooses in the selection list: the digits 1 to 8 stand for the
// waterfalls numbered so; nothing for any other key.
std::optional<int> WaterfallOfKey(char key);

}  // namespace zelvoran
