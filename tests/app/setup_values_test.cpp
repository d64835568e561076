// The setup dialog's values: filling, the gain steps, and what OK stores and sends.
#include "app/setup_values.h"

#include <gtest/gtest.h>

#include "app/settings.h"
#include "platform/regional.h"

namespace zelvoran {
namespace {

TEST(SetupValuesTest, DefaultsFillTheDialog) {
  ReceiverState s;
  ReadSettings(s, "");
  const SetupValues v = FillSetup(s);
  EXPECT_EQ(v.port, -1);
  EXPECT_FALSE(v.boot);
  EXPECT_EQ(GainLabelText(v.gain), "Input Gain 0dB");
  EXPECT_EQ(v.threshold, "15.00");
  EXPECT_EQ(v.nmeaOffset, "0");
  EXPECT_FALSE(v.ppsInverted);
  s.ComPortName = "COM3";
  EXPECT_EQ(FillSetup(s).port, 2);
}

TEST(SetupValuesTest, GainStepsOnlyTowardTheRange) {
  int16_t gain = 0;
  for (int i = 0; i < 5; ++i) GainUp(gain);
  EXPECT_EQ(GainLabelText(gain), "Input Gain 7.5dB");
  gain = 15;
  GainUp(gain);
  EXPECT_EQ(GainLabelText(gain), "Input Gain 22.5dB");
  gain = 20;
  GainUp(gain);
  EXPECT_EQ(gain, 20);
  GainDown(gain);
  EXPECT_EQ(gain, 19);
  gain = 0;
  GainDown(gain);
  EXPECT_EQ(gain, 0);
}

TEST(SetupValuesTest, LongNamesAreCutToWholeCharacters) {
  ReceiverState s;
  SetupValues v = FillSetup(s);
  v.name = std::string(254, 'n') + "\xC3\xA9";  // the "é" would end past byte 255
  v.compFile = std::string(300, 'c');
  StoreSetup(s, v);
  EXPECT_EQ(s.StationName, std::string(254, 'n'));
  EXPECT_EQ(s.CompFileName, std::string(255, 'c'));
}

TEST(SetupValuesTest, ThresholdAndOffsetRanges) {
  const struct {
    const char* threshold;
    long double stored;
  } thresholds[] = {{"8", 15}, {"24", 15}, {"8.01", 8.01L}, {"23.99", 23.99L}, {"x", 15}};
  for (const auto& t : thresholds) {
    ReceiverState s;
    s.ComPortName = "COM1";
    s.Threshold = 15;
    SetupValues v = FillSetup(s);
    v.threshold = t.threshold;
    EXPECT_FALSE(StoreSetup(s, v));
    EXPECT_EQ(s.Threshold, t.stored) << t.threshold;
  }
  const struct {
    const char* offset;
    int16_t stored;
  } offsets[] = {{"3", 0}, {"-3", 0}, {"2.6", 3}, {"-2.5", -2}, {"1e0", 1}, {"-2.9", -3}};
  for (const auto& o : offsets) {
    ReceiverState s;
    s.ComPortName = "COM1";
    SetupValues v = FillSetup(s);
    v.nmeaOffset = o.offset;
    StoreSetup(s, v);
    EXPECT_EQ(s.NmeaOffset, o.stored) << o.offset;
  }
}

TEST(SetupValuesTest, ARefusalSaysWhichBoxWhyAndTheRange) {
  ReceiverState s;
  const SetupValues filled = FillSetup(s);
  const std::string threshold =
      " The threshold is above 8 and below 24 dB, written with \".\" (for example 15.00).";
  const std::string offset =
      " The offset is above -3 and below 3 seconds, written with \".\", and is rounded to a "
      "whole second, a half to the even one: 2.6 gives 3, -2.5 gives -2.";
  const struct {
    const char* threshold;
    const char* offset;
    std::optional<SetupRefusal::Box> box;
    std::string text;
  } cases[] = {
      {"30", "0", SetupRefusal::kThreshold,
       "Detect Threshold dB: \"30\" is out of range." + threshold},
      {"12,5", "0", SetupRefusal::kThreshold,
       "Detect Threshold dB: \"12,5\" is not a number." + threshold},
      {"30", "3", SetupRefusal::kThreshold,
       "Detect Threshold dB: \"30\" is out of range." + threshold},
      {"12.5", "3", SetupRefusal::kNmeaOffset,
       "NMEA time offset secs: \"3\" is out of range." + offset},
      {"15.00", "x", SetupRefusal::kNmeaOffset,
       "NMEA time offset secs: \"x\" is not a number." + offset},
      {"23.99", "2.6", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SetupValues v = filled;
    v.threshold = c.threshold;
    v.nmeaOffset = c.offset;
    const auto refusal = RefuseSetup(filled, v);
    ASSERT_EQ(refusal.has_value(), c.box.has_value()) << c.threshold << " " << c.offset;
    if (!refusal) continue;
    EXPECT_EQ(refusal->box, *c.box);
    EXPECT_EQ(refusal->text, c.text);
  }
}

TEST(SetupValuesTest, TheStationPositionIsALocatorLatLonOrNothing) {
  ReceiverState s;
  s.StationPosition = "IO83ko";
  const SetupValues filled = FillSetup(s);
  EXPECT_EQ(filled.position, "IO83ko");
  for (const char* taken : {" JO01ab ", "53.6,-3.1", ""}) {
    SetupValues v = filled;
    v.position = taken;
    EXPECT_FALSE(RefuseSetup(filled, v)) << taken;
    StoreSetup(s, v);
    EXPECT_EQ(s.StationPosition, std::string(taken) == " JO01ab " ? "JO01ab" : taken);
  }
  for (const char* refused : {"IO8", "London", "91,0", "53,6;-3,1"}) {
    SetupValues v = filled;
    v.position = refused;
    const auto refusal = RefuseSetup(filled, v);
    ASSERT_TRUE(refusal) << refused;
    EXPECT_EQ(refusal->box, SetupRefusal::kPosition);
    EXPECT_EQ(
        refusal->text.rfind("Station position: \"" + std::string(refused) + "\" is neither", 0),
        0u);
    StoreSetup(s, v);
    EXPECT_EQ(s.StationPosition, "") << "the position in force stays";
  }
}

TEST(SetupValuesTest, TextsLeftAsFilledAreNeverRefused) {
  SetDecimalSeparator(',');
  ReceiverState s;
  s.Threshold = 30;  // beyond the range, from the settings file
  const SetupValues filled = FillSetup(s);
  EXPECT_EQ(filled.threshold, "30,00");
  EXPECT_FALSE(RefuseSetup(filled, filled));
  SetDecimalSeparator('.');
}

TEST(SetupValuesTest, ARegionalCommaThresholdIsRefusedAndResent) {
  SetDecimalSeparator(',');
  ReceiverState s;
  s.ComPortName = "COM1";
  s.Threshold = 15;
  const SetupValues v = FillSetup(s);
  EXPECT_EQ(v.threshold, "15,00");
  StoreSetup(s, v);
  EXPECT_EQ(s.Threshold, 15);
  SetDecimalSeparator('.');
}

TEST(SetupValuesTest, ThePortChangesWithItsDigitOrItsDevice) {
  ReceiverState s;
  s.ComPortName = "COM1";
  SetupValues v = FillSetup(s);
  EXPECT_FALSE(StoreSetup(s, v));
  v.deviceChanged = true;
  EXPECT_TRUE(StoreSetup(s, v));
  v.deviceChanged = false;
  v.port = 1;
  EXPECT_TRUE(StoreSetup(s, v));
  EXPECT_EQ(s.ComPortName, "COM2");
  v.port = -1;
  EXPECT_TRUE(StoreSetup(s, v));
  EXPECT_EQ(s.ComPortName, "COM0");
}

}  // namespace
}  // namespace zelvoran
