// Sentences from serial GPS receivers: which name a second, and whether with a fix.
#include "dsp/nmea_sentence.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace zelvoran::dsp {
namespace {

// Puts the checksum on a body "GPRMC,...".
std::string Sentence(const std::string& body) {
  // The XOR runs over the body alone, without the '$' and '*' added below, so a body passed with
  // either of them would get a checksum that does not fit.
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X", sum);
  return "$" + body + tail;
}

struct Case {
  std::string sentence;
  int32_t second;  // -1: gives nothing
  bool fix;
};

TEST(NmeaSentenceTest, TimeAndFixOfEachSentence) {
  // 12:35:19 is 12 * 3600 + 35 * 60 + 19 = 45319. The row at 235959.95 expects 86399, so the
  // fraction is dropped, not rounded up into the next day. The row at 120000.00 has status A yet
  // expects no fix, since its last field is N.
  const Case cases[] = {
      {Sentence("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W"), 45319, true},
      {Sentence("GNRMC,000000.00,A,5230.1,N,01322.5,E,0.0,,221226,,,A"), 0, true},
      {Sentence("GPRMC,235959.95,V,,,,,,,221226,,,N"), 86399, false},
      {Sentence("GPRMC,120000.00,A,5230.1,N,01322.5,E,0.0,,221226,,,N"), 43200, false},
      {Sentence("GPZDA,201530.00,22,12,2026,00,00"), 72930, false},
      {Sentence("GLZDA,000001,22,12,2026,,"), 1, false},
      // Not a time this reader takes.
      {Sentence("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), -1, false},
      {Sentence("GPRMC,,V,,,,,,,,,,N"), -1, false},
      {Sentence("GPRMC,126019,A,,,,,,,,,"), -1, false},
      {Sentence("GPRMC,240000,A,,,,,,,,,"), -1, false},
      {Sentence("GPRMC,235960,A,,,,,,,,,"), -1, false},  // leap second
      {Sentence("GPRMC,12x519,A,,,,,,,,,"), -1, false},
      {Sentence("GPRMC,123519.a,A,,,,,,,,,"), -1, false},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6B", -1, false},
      {"$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", -1, false},
      {"GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A", -1, false},
      {"$GPRMC,123519,A*6", -1, false},
      {"", -1, false},
  };
  for (const Case& c : cases) {
    const auto time = ParseNmeaTime(c.sentence);
    if (c.second < 0) {
      EXPECT_FALSE(time.has_value()) << c.sentence;
      continue;
    }
    // ASSERT, not EXPECT: the next lines dereference the optional, which must hold a value by
    // then.
    ASSERT_TRUE(time.has_value()) << c.sentence;
    EXPECT_EQ(time->secondOfDay, c.second) << c.sentence;
    EXPECT_EQ(time->fixValid, c.fix) << c.sentence;
  }
}

TEST(NmeaSentenceTest, KnownChecksumAndLowerCaseHex) {
  // The textbook sentence with its published checksum.
  EXPECT_TRUE(
      ParseNmeaTime("$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A"));
  // This body's checksum is 4C, so lowering it does change a character. With digits alone both
  // strings would be equal and the test would show nothing.
  const std::string upper = Sentence("GPZDA,101010,22,12,2026,,");
  std::string lower = upper;
  // Just the two checksum digits are lowered: lower-case letters in the body would alter the sum
  // itself.
  for (size_t i = lower.size() - 2; i < lower.size(); ++i) {
    lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
  }
  EXPECT_TRUE(ParseNmeaTime(lower));
}

}  // namespace
}  // namespace zelvoran::dsp
