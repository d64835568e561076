// Slot and chirp time are written as the window keeps them, in whole numbers, so that they
// read back the same under every regional setting.
#include "app/waterfall_settings.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace zelvoran {
namespace {

constexpr size_t kValueBuffer = 32;

std::string KeyOf(int index) {
  return "waterfall" + std::to_string(index + 1);
}

struct Choice {
  uint8_t slot;
  int32_t chirpMs;
};

// "SLOT,CHIRP-MS": both whole numbers, nothing else.
std::optional<Choice> ChoiceOf(std::string_view text) {
  int32_t slot = 0;
  int32_t chirpMs = 0;
  const char* end = text.data() + text.size();
  const auto first = std::from_chars(text.data(), end, slot);
  if (first.ec != std::errc() || first.ptr == end || *first.ptr != ',') return std::nullopt;
  const auto second = std::from_chars(first.ptr + 1, end, chirpMs);
  if (second.ec != std::errc() || second.ptr != end) return std::nullopt;
  if (slot < 0 || slot >= kPeriodSlots) return std::nullopt;
  return Choice{static_cast<uint8_t>(slot), chirpMs};
}

}  // namespace

void ReadWaterfallSettings(Receiver& receiver, const ProfileFile& file) {
  for (int i = 0; i < kWaterfalls; ++i) {
    const auto choice = ChoiceOf(file.String(kWaterfallsSection, KeyOf(i), "", kValueBuffer));
    if (!choice) continue;
    Waterfall& w = receiver.waterfall(i);
    w.PeriodIndex = choice->slot;
    const int64_t periodMs = int64_t{w.Period()} * 1000;
    const bool fits = choice->chirpMs >= 0 && choice->chirpMs < periodMs;
    w.ChirpMs = fits ? choice->chirpMs : kIdle;
    if (w.Period() <= 0) w.PeriodIndex = 0;
  }
}

void SetWaterfallKeys(const Receiver& receiver, ProfileFile& file) {
  for (int i = 0; i < kWaterfalls; ++i) {
    const Waterfall& w = receiver.waterfall(i);
    file.Set(
        kWaterfallsSection, KeyOf(i),
        std::to_string(w.PeriodIndex) + "," + std::to_string(w.ChirpMs < 0 ? kIdle : w.ChirpMs));
  }
}

}  // namespace zelvoran
