// The dial frequency as typed into the main window.
#include "app/frequency_entry.h"

#include <gtest/gtest.h>

namespace zelvoran {
namespace {

TEST(FrequencyEntryTest, ValidEntriesAreTakenAndInvalidOnesShowTheOldValue) {
  const struct {
    const char* typed;
    bool accepted;
    int32_t frequency;
    const char* text;
  } steps[] = {
      {"abc", false, 0, "0.0"},  // before any valid entry
      {"7150", true, 71500, "7150.0"},
      {"0", false, 71500, "7150.0"},  // both bounds excluded
      {"30000", false, 71500, "7150.0"},
      {"abc", false, 71500, "7150.0"},
      {"7150.25", true, 71502, "7150.2"},  // 71502.5 goes to the even neighbour
      {" 29999.99 ", true, 300000, "30000.0"},
      {"0.01", true, 0, "0.0"},
  };
  ReceiverState s;
  for (const auto& step : steps) {
    const FrequencyEntry e = ApplyFrequency(s, step.typed);
    EXPECT_EQ(e.accepted, step.accepted) << step.typed;
    EXPECT_EQ(s.UsbFrequency, step.frequency) << step.typed;
    EXPECT_EQ(e.text, step.text) << step.typed;
  }
}

TEST(FrequencyEntryTest, ARefusalSaysWhyAndGivesTheRange) {
  const struct {
    const char* typed;
    const char* refusal;
  } cases[] = {
      {"abc",
       "\"abc\" is not a number. The dial frequency is in kHz, above 0 and below 30000 "
       "(for example 7150.5). The decimal separator is \".\"."},
      {"7150,5",
       "\"7150,5\" is not a number. The dial frequency is in kHz, above 0 and below "
       "30000 (for example 7150.5). The decimal separator is \".\"."},
      {"0",
       "\"0\" is out of range. The dial frequency is in kHz, above 0 and below 30000 (for "
       "example 7150.5)."},
      {"30000",
       "\"30000\" is out of range. The dial frequency is in kHz, above 0 and below "
       "30000 (for example 7150.5)."},
      {"7150", ""},
  };
  ReceiverState s;
  for (const auto& c : cases) EXPECT_EQ(ApplyFrequency(s, c.typed).refusal, c.refusal);
}

}  // namespace
}  // namespace zelvoran
