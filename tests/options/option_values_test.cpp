// The values of options: decimal numbers, whole numbers and times of day, read whole.
#include "options/option_values.h"

#include <gtest/gtest.h>

namespace zelvoran::options {
namespace {

TEST(OptionValuesTest, DecimalNumbersAreReadWholeAndFinite) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"2.5", 2.5},    {"-3", -3.0}, {".5", 0.5}, {"1e3", 1000.0}, {"1e300", 1e300},
      {"0x10", {}},    {"nan", {}},  {"inf", {}}, {"-inf", {}},    {"1e999", {}},
      {"5,3junk", {}}, {" 5", {}},   {"5 ", {}},  {"+5", {}},      {"", {}},
      {"-", {}},       {"1e", {}},   {"e5", {}},  {"5.5.5", {}},   {"١", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << c.text;
}

TEST(OptionValuesTest, WholeNumbersAreDecimalDigitsWithinSixtyFourBits) {
  const struct {
    const char* text;
    std::optional<int64_t> value;
  } cases[] = {
      {"16", 16},
      {"-7", -7},
      {"9223372036854775807", INT64_MAX},
      {"9223372036854775808", {}},
      {"0x10", {}},
      {"3e9", {}},
      {"1.0", {}},
      {"+1", {}},
      {"", {}},
      {"-", {}},
      {"12 ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseWhole(c.text), c.value) << c.text;
}

TEST(OptionValuesTest, TimesOfDay) {
  const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"00:00:00", 0.0},    {"23:59:59", 86399.0}, {"12:00:00.25", 43200.25},
      {"24:00:00", {}},     {"12:60:00", {}},      {"12:00:60", {}},
      {"12:00", {}},        {"12:00:00.", {}},     {"12:00:00.x", {}},
      {"12:00:00.5e3", {}}, {"1:00:00", {}},       {"12:00:00 ", {}},
      {"-1:00:00", {}},     {"12:0a:00", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseTimeOfDay(c.text), c.value) << c.text;
}

TEST(OptionValuesTest, ARefusalNamesTheRangeAndLeavesTheValue) {
  double value = 7;
  EXPECT_EQ(ReadDecimal("3e9", kRunSeconds, value),
            "must be a number above 0 and at most 604800, not \"3e9\"");
  EXPECT_EQ(ReadDecimal("0", kRunSeconds, value),
            "must be a number above 0 and at most 604800, not \"0\"");
  EXPECT_EQ(value, 7);
  EXPECT_EQ(ReadDecimal("604800", kRunSeconds, value), std::nullopt);
  EXPECT_EQ(value, 604800);
  int64_t whole = 1;
  EXPECT_EQ(ReadWhole("1e20", Range{0, 4294967295.0}, whole),
            "must be a whole number from 0 to 4294967295, not \"1e20\"");
  EXPECT_EQ(whole, 1);
  EXPECT_EQ(Range({-200, 0, false, true}).Words(), "at least -200 and below 0");
}

}  // namespace
}  // namespace zelvoran::options
