// zelvoran-dsp's options.
#include "dsp/dsp_options.h"

#include <gtest/gtest.h>

namespace zelvoran::dsp {
namespace {

TEST(DspOptionsTest, ParsesEveryOption) {
  const auto parsed =
      ParseDspArgs({"--input", "a.flac", "--start", "23:59:58.25", "--pps", "left", "--capture",
                    "-", "--link", "/tmp/x", "--seconds", "2.5", "--polarity", "falling"});
  ASSERT_TRUE(std::holds_alternative<DspOptions>(parsed)) << std::get<std::string>(parsed);
  const auto& o = std::get<DspOptions>(parsed);
  EXPECT_EQ(o.input, "a.flac");
  EXPECT_DOUBLE_EQ(*o.start, 86398.25);
  EXPECT_EQ(o.pps, PpsChannel::Left);
  EXPECT_EQ(o.capture, "-");
  EXPECT_EQ(o.link, "/tmp/x");
  EXPECT_DOUBLE_EQ(*o.seconds, 2.5);
  EXPECT_EQ(o.polarity, PpsPolarity::Falling);

  const auto live = ParseDspArgs({"--device", "hw:1", "--nmea", "/dev/ttyACM0,9600"});
  ASSERT_TRUE(std::holds_alternative<DspOptions>(live));
  EXPECT_EQ(std::get<DspOptions>(live).nmea, "/dev/ttyACM0");
  EXPECT_EQ(std::get<DspOptions>(live).nmeaBaud, 9600);
  EXPECT_EQ(std::get<DspOptions>(live).polarity, PpsPolarity::Auto);
}

TEST(DspOptionsTest, RefusesWhatCannotWork) {
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--input", "a.wav", "--device", "hw:1"},
      {"--input", "a.wav"},  // no start time
      {"--input", "a.wav", "--start", "24:00:00"},
      {"--input", "a.wav", "--start", "12:00"},
      {"--input", "a.wav", "--start", "12:00:00.x"},
      {"--input", "a.wav", "--start", "12:00:00", "--pps", "middle"},
      {"--input", "a.wav", "--start", "12:00:00", "--polarity", "up"},
      {"--input", "a.wav", "--start", "12:00:00", "--nmea", "/dev/ttyACM0"},
      {"--device", "x", "--nmea", "/dev/ttyACM0,fast"},
      {"--device", "x", "--gpsd", "localhost"},
      {"--device", "x", "--nmea", "/dev/ttyACM0", "--gpsd", "localhost:2947"},
      {"--device", "x", "--seconds", "0"},
      {"--device", "x", "--seconds"},
      {"--device", "x", "--device", "y"},
      {"--device", "x", "--speed", "2"},
      {"--device", "list", "--seconds", "3"},
  };
  for (const auto& args : bad) {
    std::string line;
    for (const auto& a : args) line += a + " ";
    const auto parsed = ParseDspArgs(args);
    ASSERT_TRUE(std::holds_alternative<std::string>(parsed)) << line;
    EXPECT_FALSE(std::get<std::string>(parsed).empty()) << line;
  }
}

}  // namespace
}  // namespace zelvoran::dsp
