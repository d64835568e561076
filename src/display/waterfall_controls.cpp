// The controls' rules, kept apart from the widgets so that they are tested on their own.
#include "display/waterfall_controls.h"

#include <cctype>

#include <cstdint>

#include "texts/number_text.h"

namespace zelvoran {

namespace {

std::string ChirpRefusal(const Waterfall& w, const std::string& typed, bool isNumber) {
  return "\"" + typed + "\"" + (isNumber ? " is not below the period." : " is not a number.") +
         " The chirp time is in seconds from 0 up to but not including the period, " +
         std::to_string(w.Period()) + " s; a negative time or an empty box makes the waterfall " +
         "idle.";
}

}  // namespace

ChirpEntry ApplyChirpTime(Waterfall& w, const std::string& typed) {
  bool accepted = false;
  const auto seconds = RegionalTextToReal(typed);
  if (typed.empty()) {
    w.ChirpMs = kIdle;
    accepted = true;
  } else if (seconds && *seconds < w.Period()) {
    // Milliseconds beyond 32 bits would wrap into a chirp time the window then captures at:
    // any negative time means idle, and a positive one that large is no chirp time.
    const int64_t ms = Round(*seconds * 1000);
    if (ms <= INT32_MAX) {
      w.ChirpMs = ms < INT32_MIN ? kIdle : static_cast<int32_t>(ms);
      w.SetNextLabel("");
      accepted = true;
    }
  }
  std::string text = accepted ? typed : "";
  if (w.ChirpMs >= 0) text = ChirpTimeText(w);
  if (w.ChirpMs < 0) w.SetNextLabel("");
  return {accepted, text, accepted ? "" : ChirpRefusal(w, typed, seconds.has_value())};
}

std::string ChirpTimeText(const Waterfall& w) {
  return w.ChirpMs < 0 ? "" : FixedText(w.ChirpMs / 1000.0L, 9, 3);
}

std::string WaterfallCaption(const Waterfall& w, const std::string& periodText,
                             const std::string& chirpText, bool idleOnlyAtMinusOne) {
  const bool idle = idleOnlyAtMinusOne ? w.ChirpMs == kIdle : w.ChirpMs < 0;
  if (idle) return "Waterfall Display";
  return "Waterfall Display " + periodText + ":" + chirpText;
}

bool PeriodDown(Waterfall& w) {
  if (w.PeriodIndex == 0) return false;
  --w.PeriodIndex;
  return true;
}

bool PeriodUp(Waterfall& w) {
  if (w.PeriodIndex >= kPeriodSlots - 1) return false;
  w.PeriodIndex = static_cast<uint8_t>(w.PeriodIndex + 1);
  if (w.Period() <= 0) {
    --w.PeriodIndex;
    return false;
  }
  return true;
}

bool ChirpBeyondPeriod(const Waterfall& w) {
  return static_cast<long double>(w.Period()) <= w.ChirpMs / 1000.0L;
}

std::string ReadoutText(const Waterfall& w, int x, int y) {
  if (x < kPlotLeft || x > kPlotRight || y < kPlotTop || y > kPlotBottom || w.ChirpMs < 0) {
    return "";
  }
  const int g = static_cast<int>(w.Pixel(x, y) >> 16 & 0xFF);  // the red of the grey
  return FixedText((w.ChirpMs + 160 - y) / 1000.0L, 10, 3) + " at " +
         GeneralText((255 - g) / 4.0L) + " dB";
}

std::string PictureFileName(const Waterfall& w, const std::string& isoDate,
                            const std::string& sounder) {
  const std::string chirp = w.ChirpMs < 0 ? "idle" : FixedText(w.ChirpMs / 1000.0L, 9, 3);
  // A name becomes one word of a file name: no folder, no blank.
  std::string named;
  for (const char c : sounder) {
    const bool kept = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
    named += kept ? c : '_';
  }
  if (!named.empty()) named = "-" + named;
  return "waterfall-" + std::to_string(w.Period()) + "-" + chirp + named + "-" + isoDate + ".bmp";
}

std::string WaterfallListText(const Waterfall& w) {
  // Numbered, so that eight idle rows are told apart and the digit keys have a meaning.
  const std::string number = std::to_string(w.index() + 1) + "  ";
  if (w.ChirpMs == kIdle) return number + "idle";
  // The period goes first: two windows on one chirp time at two periods are told apart.
  return number + std::to_string(w.Period()) + ":" +
         FixedText(w.ChirpMs / 1000.0L, 9, 3).substr(0, 9);
}

SounderWaterfall SetWaterfallToSounder(const std::function<Waterfall&(int)>& waterfall,
                                       const std::array<int32_t, kPeriodSlots>& periods,
                                       uint16_t period, long double phase) {
  int slot = -1;
  for (int i = 0; i < kPeriodSlots && slot < 0; ++i) {
    if (periods[static_cast<size_t>(i)] == period) slot = i;
  }
  if (slot < 0) {
    return {-1, "The period " + std::to_string(period) +
                    " s is not in the list of periods the waterfalls fold at."};
  }
  const int64_t ms = Round(phase * 1000);
  if (ms < 0 || ms >= static_cast<int64_t>(period) * 1000) {
    return {-1, "The chirp time is not within the period."};
  }
  int chosen = -1;
  for (int i = 0; i < kWaterfalls && chosen < 0; ++i) {
    const Waterfall& w = waterfall(i);
    if (w.PeriodIndex == slot && w.ChirpMs == ms) chosen = i;
  }
  for (int i = 0; i < kWaterfalls && chosen < 0; ++i) {
    if (waterfall(i).ChirpMs < 0) chosen = i;
  }
  if (chosen < 0) return {-1, "All eight waterfalls are in use: make one idle first."};
  Waterfall& w = waterfall(chosen);
  w.PeriodIndex = static_cast<uint8_t>(slot);
  w.ChirpMs = static_cast<int32_t>(ms);
  w.SetNextLabel("");
  return {chosen, ""};
}

std::optional<int> WaterfallOfKey(char key) {
  if (key < '1' || key >= '1' + kWaterfalls) return std::nullopt;
  return key - '1';
}

}  // namespace zelvoran
