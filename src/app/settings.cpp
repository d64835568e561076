// Keys, defaults and reading rules of the settings file.
#include "app/settings.h"

#include <charconv>

#include "app/frequency_entry.h"
#include "platform/file_replace.h"
#include "platform/profile.h"
#include "texts/number_text.h"

namespace zelvoran {
namespace {

// The longest station or file name the setup dialog keeps.
constexpr size_t kNameBuffer = 256;
constexpr size_t kFrequencyBuffer = 32;
// Numbers come back as wide as they are written: a delay set to the microsecond below zero
// has nine characters.
constexpr size_t kNumberBuffer = 32;

// A whole token of digits as an integer cut to 16 bits signed; nothing for other tokens.
std::optional<int16_t> TokenValue(std::string_view token) {
  uint32_t value = 0;
  for (char c : token) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10u + static_cast<uint32_t>(c - '0');
  }
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

int16_t Low16(int32_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(value)));
}

// The keys of the placed windows, in the order of PlacedWindow.
constexpr const char* kPlaceKeys[kPlacedWindows] = {
    "main",       "log",        "statistics", "waterfall1", "waterfall2", "waterfall3",
    "waterfall4", "waterfall5", "waterfall6", "waterfall7", "waterfall8", "ionograms"};

// "LEFT,TOP,shown" or "LEFT,TOP,hidden"; nothing for any other text.
std::optional<WindowPlace> PlaceOf(std::string_view text) {
  WindowPlace place;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  for (int32_t* value : {&place.left, &place.top}) {
    const auto read = std::from_chars(at, end, *value);
    if (read.ec != std::errc() || read.ptr == end || *read.ptr != ',') return std::nullopt;
    at = read.ptr + 1;
  }
  const std::string_view state(at, static_cast<size_t>(end - at));
  if (state != "shown" && state != "hidden") return std::nullopt;
  place.shown = state == "shown";
  return place;
}

std::string PlaceText(const WindowPlace& place) {
  return std::to_string(place.left) + "," + std::to_string(place.top) + "," +
         (place.shown ? "shown" : "hidden");
}

void ReadWindows(WindowState& w, const ProfileFile& file) {
  for (size_t i = 0; i < w.Places.size(); ++i) {
    w.Places[i] = PlaceOf(file.String(kWindowsSection, kPlaceKeys[i], "", kNumberBuffer));
  }
  w.StayOnTop = file.String(kWindowsSection, "ontop", "TRUE", 6) != "FALSE";
}

// A value holds no line end, so that fallback comes back only for a key that is not there.
bool HasKey(const ProfileFile& file, std::string_view key) {
  return file.String(kSettingsSection, key, "\n", kNameBuffer) != "\n";
}

}  // namespace

void SetWindowKeys(const WindowState& w, ProfileFile& file) {
  for (size_t i = 0; i < w.Places.size(); ++i) {
    if (w.Places[i]) file.Set(kWindowsSection, kPlaceKeys[i], PlaceText(*w.Places[i]));
  }
  file.Set(kWindowsSection, "ontop", w.StayOnTop ? "TRUE" : "FALSE");
}

void ReadSettings(ReceiverState& s, const std::string& fileName) {
  ReadSettings(s, ProfileFile::Load(fileName).value_or(ProfileFile{}));
}

void ReadSettings(ReceiverState& s, const ProfileFile& file) {
  auto text = [&](std::string_view key, std::string_view fallback, size_t bufferSize) {
    return file.String(kSettingsSection, key, fallback, bufferSize);
  };
  s.ComPortName = text("comport", "COM0", 5);
  s.BootOnStart = text("qtmboot", "FALSE", 5) == "TRUE";
  s.CodecGain = Low16(file.Int(kSettingsSection, "gain", 0));
  s.NmeaOffset = Low16(file.Int(kSettingsSection, "NMEAOffset", 0));
  s.RxDelay = RegionalTextToReal(text("rxdelay", "0", kNumberBuffer)).value_or(0.0L);
  const auto threshold = RegionalTextToReal(text("threshold", "15", kNumberBuffer));
  s.Threshold = threshold ? static_cast<long double>(Round(*threshold)) : 15.0L;
  // Names come back as long as the setup dialog lets them be typed: a cut name would be
  // written back cut, and a Linux path is longer than the old buffers.
  s.StationName = text("name", "", kNameBuffer);
  s.CompFileName = text("compfile", "", kNameBuffer);
  s.StationPosition = text("position", "", kNameBuffer);
  ParsePeriods(s, text("periods", "300,450,480,600,720,900,1800", 50));
  s.PpsInverted = text("PPS", "normal", 9) == "inverted";
  // Absent from older files: no frequency until one is typed. An unusable value is the same.
  ApplyFrequency(s, text("frequency", "", kFrequencyBuffer));
  ReadWindows(s, file);
}

void SetSettingsKeys(const ReceiverState& s, ProfileFile& file) {
  file.Set(kSettingsSection, "comport", s.ComPortName);
  file.Set(kSettingsSection, "qtmboot", s.BootOnStart ? "TRUE" : "FALSE");
  file.Set(kSettingsSection, "gain", std::to_string(s.CodecGain));
  file.Set(kSettingsSection, "threshold", FixedText(s.Threshold, 10, 2));
  file.Set(kSettingsSection, "NMEAOffset", std::to_string(s.NmeaOffset));
  file.Set(kSettingsSection, "rxdelay", FixedText(s.RxDelay, 10, 6));
  file.Set(kSettingsSection, "name", s.StationName);
  file.Set(kSettingsSection, "compfile", s.CompFileName);
  file.Set(kSettingsSection, "periods", FormatPeriods(s));
  file.Set(kSettingsSection, "PPS", s.PpsInverted ? "inverted" : "normal");
  file.Set(kSettingsSection, "frequency", FrequencyText(s));
  // Older files gain no key until a position is set; once there, it stays, emptied or not.
  if (!s.StationPosition.empty() || HasKey(file, "position")) {
    file.Set(kSettingsSection, "position", s.StationPosition);
  }
}

std::optional<std::string> WriteSettings(const ReceiverState& s, const std::string& fileName) {
  std::string problem;
  auto file = ProfileFile::Load(fileName, &problem);
  // Writing over a file that could not be read would lose its other sections.
  if (!file) return "Cannot write the settings file " + problem;
  SetSettingsKeys(s, *file);
  if (auto error = file->Save(fileName)) return "Cannot write the settings file " + *error;
  return std::nullopt;
}

void RemoveStaleSettingsWrite(const std::string& fileName) {
  RemoveStaleReplacement(fileName);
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
    if (s.Periods[i] <= 0) continue;
    text += ',';
    text += std::to_string(s.Periods[i]);
  }
  return text;
}

}  // namespace zelvoran
