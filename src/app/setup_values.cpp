// Ranges and conversions of the setup dialog.
#include "app/setup_values.h"

#include "catalogue/geo_point.h"
#include "platform/utf8_text.h"
#include "texts/number_text.h"

namespace zelvoran {
namespace {

constexpr int16_t kMostGain = 15;
constexpr size_t kMostTextBytes = 255;

// Both bounds excluded.
constexpr long double kLowestThreshold = 8;
constexpr long double kHighestThreshold = 24;
constexpr long double kMostNmeaOffset = 3;

char PortDigit(const std::string& name) {
  return name.size() >= 4 ? name[3] : '0';
}

bool ThresholdTaken(const std::optional<long double>& t) {
  return t && *t > kLowestThreshold && *t < kHighestThreshold;
}

bool NmeaOffsetTaken(const std::optional<long double>& o) {
  return o && *o > -kMostNmeaOffset && *o < kMostNmeaOffset;
}

std::string Trimmed(const std::string& text) {
  const size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// Empty stands for a station whose position is not known.
bool PositionTaken(const std::string& text) {
  return Trimmed(text).empty() || ParsePosition(text).has_value();
}

std::string WhatIsWrong(const std::string& typed, bool isNumber) {
  return "\"" + typed + "\"" + (isNumber ? " is out of range." : " is not a number.");
}

}  // namespace

std::string GainLabelText(int16_t gain) {
  return "Input Gain " + GeneralText(gain * 1.5L) + "dB";
}

void GainDown(int16_t& gain) {
  if (gain > 0) --gain;
}

void GainUp(int16_t& gain) {
  if (gain < kMostGain) ++gain;
}

SetupValues FillSetup(const ReceiverState& s) {
  SetupValues v;
  v.port = PortDigit(s.ComPortName) - '1';
  v.boot = s.BootOnStart;
  v.gain = s.CodecGain;
  v.threshold = FixedText(s.Threshold, 6, 2);
  v.name = s.StationName;
  v.compFile = s.CompFileName;
  v.nmeaOffset = std::to_string(s.NmeaOffset);
  v.position = s.StationPosition;
  v.ppsInverted = s.PpsInverted;
  return v;
}

std::optional<SetupRefusal> RefuseSetup(const SetupValues& filled, const SetupValues& v) {
  if (const auto t = FixedTextToReal(v.threshold);
      v.threshold != filled.threshold && !ThresholdTaken(t)) {
    return SetupRefusal{SetupRefusal::kThreshold,
                        "Detect Threshold dB: " + WhatIsWrong(v.threshold, t.has_value()) +
                            " The threshold is above 8 and below 24 dB, written with \".\" "
                            "(for example 15.00)."};
  }
  if (const auto o = FixedTextToReal(v.nmeaOffset);
      v.nmeaOffset != filled.nmeaOffset && !NmeaOffsetTaken(o)) {
    return SetupRefusal{SetupRefusal::kNmeaOffset,
                        "NMEA time offset secs: " + WhatIsWrong(v.nmeaOffset, o.has_value()) +
                            " The offset is above -3 and below 3 seconds, written with \".\", "
                            "and is rounded to a whole second, a half to the even one: 2.6 "
                            "gives 3, -2.5 gives -2."};
  }
  if (v.position != filled.position && !PositionTaken(v.position)) {
    return SetupRefusal{SetupRefusal::kPosition,
                        "Station position: \"" + v.position +
                            "\" is neither a locator of 4 to 10 characters (for example "
                            "IO83ko) nor lat,lon in degrees written with \".\" (for example "
                            "53.6,-3.1)."};
  }
  return std::nullopt;
}

bool StoreSetup(ReceiverState& s, const SetupValues& v) {
  const char oldDigit = PortDigit(s.ComPortName);
  const char digit = static_cast<char>('1' + (v.port >= 0 && v.port <= 3 ? v.port : -1));
  // A name too short to hold a digit becomes a COM name.
  if (s.ComPortName.size() < 4) s.ComPortName = "COM0";
  s.ComPortName[3] = digit;
  s.BootOnStart = v.boot;
  s.PpsInverted = v.ppsInverted;
  // The gain command carries the low 8 bits, and the settings keep what the board was sent.
  s.CodecGain = static_cast<int16_t>(static_cast<uint8_t>(v.gain & 0xFF));
  s.StationName = CutToBytes(v.name, kMostTextBytes);
  s.CompFileName = CutToBytes(v.compFile, kMostTextBytes);
  if (const auto t = FixedTextToReal(v.threshold); ThresholdTaken(t)) s.Threshold = *t;
  if (const auto o = FixedTextToReal(v.nmeaOffset); NmeaOffsetTaken(o)) {
    s.NmeaOffset = static_cast<int16_t>(Round(*o));
  }
  if (PositionTaken(v.position)) s.StationPosition = Trimmed(v.position);
  return digit != oldDigit || v.deviceChanged;
}

}  // namespace zelvoran
