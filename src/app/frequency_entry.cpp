// A rejected entry keeps the frequency in force and shows it again.
#include "app/frequency_entry.h"

#include "platform/regional.h"
#include "texts/number_text.h"

namespace zelvoran {

namespace {

constexpr long double kHighestKHz = 30000;

std::string Refusal(std::string_view typed, bool isNumber) {
  std::string quoted(1, '"');
  quoted.append(typed).push_back('"');
  const std::string range =
      "The dial frequency is in kHz, above 0 and below 30000 (for example 7150" +
      std::string(1, DecimalSeparator()) + "5).";
  if (!isNumber) {
    return quoted + " is not a number. " + range + " The decimal separator is \"" +
           std::string(1, DecimalSeparator()) + "\".";
  }
  return quoted + " is out of range. " + range;
}

}  // namespace

FrequencyEntry ApplyFrequency(ReceiverState& s, std::string_view typed) {
  const auto kHz = RegionalTextToReal(typed);
  const bool accepted = kHz && *kHz > 0 && *kHz < kHighestKHz;
  if (accepted) s.UsbFrequency = static_cast<int32_t>(Round(*kHz * 10));
  return {accepted, FrequencyText(s), accepted ? "" : Refusal(typed, kHz.has_value())};
}

std::string FrequencyText(const ReceiverState& s) {
  return FixedText(s.UsbFrequency / 10.0L, 10, 1);
}

}  // namespace zelvoran
