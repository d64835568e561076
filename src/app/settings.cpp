// Keys, defaults and reading rules of the settings file.
#include "app/settings.h"

#include "platform/profile.h"
#include "timing/number_text.h"

namespace zelvoran {
namespace {

std::string ReadText(std::string_view key, std::string_view fallback, size_t bufferSize,
                     const std::string& fileName) {
  return GetPrivateProfileString(kSettingsSection, key, fallback, bufferSize, fileName);
}

void WriteText(std::string_view key, std::string_view value, const std::string& fileName) {
  WritePrivateProfileString(kSettingsSection, key, value, fileName);
}

// A whole token of digits as an integer cut to 16 bits signed; nothing for other tokens.
std::optional<int16_t> TokenValue(std::string_view token) {
  uint32_t value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10u + static_cast<uint32_t>(c - '0');
  }
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

}  // namespace

void ReadSettings(ReceiverState& s, const std::string& fileName) {
  s.ComPortName = ReadText("comport", "COM0", 5, fileName);
  s.BootOnStart = ReadText("qtmboot", "FALSE", 5, fileName) == "TRUE";
  s.CodecGain = static_cast<int16_t>(
      static_cast<uint32_t>(GetPrivateProfileInt(kSettingsSection, "gain", 0, fileName)));
  s.NmeaOffset = static_cast<int16_t>(
      static_cast<uint32_t>(GetPrivateProfileInt(kSettingsSection, "NMEAOffset", 0, fileName)));
  s.RxDelay = RegionalTextToReal(ReadText("rxdelay", "0", 9, fileName)).value_or(0.0L);
  const auto threshold = RegionalTextToReal(ReadText("threshold", "15", 8, fileName));
  s.Threshold = threshold ? static_cast<long double>(Round(*threshold)) : 15.0L;
  s.StationName = ReadText("name", "", 10, fileName);
  // Not cut: a Linux path is longer than the old buffer, and a cut name would be lost.
  s.CompFileName = ReadText("compfile", "", 256, fileName);
  ParsePeriods(s, ReadText("periods", "300,450,480,600,720,900,1800", 50, fileName));
  s.PpsInverted = ReadText("PPS", "normal", 9, fileName) == "inverted";
}

void WriteSettings(const ReceiverState& s, const std::string& fileName) {
  WriteText("comport", s.ComPortName, fileName);
  WriteText("qtmboot", s.BootOnStart ? "TRUE" : "FALSE", fileName);
  WriteText("gain", std::to_string(s.CodecGain), fileName);
  WriteText("threshold", FixedText(s.Threshold, 10, 2), fileName);
  WriteText("NMEAOffset", std::to_string(s.NmeaOffset), fileName);
  WriteText("rxdelay", FixedText(s.RxDelay, 10, 6), fileName);
  WriteText("name", s.StationName, fileName);
  WriteText("compfile", s.CompFileName, fileName);
  WriteText("periods", FormatPeriods(s), fileName);
  WriteText("PPS", s.PpsInverted ? "inverted" : "normal", fileName);
}

void ParsePeriods(ReceiverState& s, std::string_view text) {
  s.Periods.fill(0);
  size_t slot = 0;
  while (!text.empty() && slot < s.Periods.size()) {
    size_t start = 0;
    while (start < text.size() && static_cast<unsigned char>(text[start]) < '0') ++start;
    size_t end = start;
    while (end < text.size() && static_cast<unsigned char>(text[end]) >= '0') ++end;
    const std::string_view token = text.substr(start, end - start);
    text.remove_prefix(end);
    if (token.empty()) continue;
    if (const auto value = TokenValue(token)) s.Periods[slot++] = *value;
  }
}

std::string FormatPeriods(const ReceiverState& s) {
  std::string text = std::to_string(s.Periods[0]);
  for (size_t i = 1; i < s.Periods.size(); ++i) {
    if (s.Periods[i] > 0) text += "," + std::to_string(s.Periods[i]);
  }
  return text;
}

}  // namespace zelvoran
