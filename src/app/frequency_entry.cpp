// A rejected entry keeps the frequency in force and shows it again.
#include "app/frequency_entry.h"

#include "texts/number_text.h"

namespace zelvoran {

FrequencyEntry ApplyFrequency(ReceiverState& s, std::string_view typed) {
  const auto kHz = RegionalTextToReal(typed);
  const bool accepted = kHz && *kHz > 0 && *kHz < 30000;
  if (accepted) s.UsbFrequency = static_cast<int32_t>(Round(*kHz * 10));
  return {accepted, FrequencyText(s)};
}

std::string FrequencyText(const ReceiverState& s) {
  return FixedText(s.UsbFrequency / 10.0L, 10, 1);
}

}  // namespace zelvoran
