#include "sdr/ionogram_index.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

namespace zelvoran::sdr {
namespace {

constexpr std::string_view kPictureEnding = ".png";
constexpr double kSameChirpS = 0.002;

bool ReadDigits(std::string_view& text, size_t count, int& value) {
  if (text.size() < count) return false;
  value = 0;
  for (size_t i = 0; i < count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  text.remove_prefix(count);
  return true;
}

bool ReadChar(std::string_view& text, char c) {
  if (text.empty() || text.front() != c) return false;
  text.remove_prefix(1);
  return true;
}

bool ReadDecimal(std::string_view& text, double& value) {
  const auto read =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
  if (read.ec != std::errc() || !std::isfinite(value)) return false;
  text.remove_prefix(static_cast<size_t>(read.ptr - text.data()));
  return true;
}

bool SameChirp(const IonogramSeries& series, const IonogramName& file) {
  if (series.periodS != file.periodS) return false;
  const double apart = std::fmod(std::fabs(series.chirpS - file.chirpS), file.periodS);
  return std::min(apart, file.periodS - apart) <= kSameChirpS;
}

}  // namespace

std::optional<IonogramName> ReadIonogramName(std::string_view name) {
  if (name.size() <= kPictureEnding.size() ||
      name.substr(name.size() - kPictureEnding.size()) != kPictureEnding) {
    return std::nullopt;
  }
  std::string_view text = name.substr(0, name.size() - kPictureEnding.size());
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  IonogramName file;
  if (!ReadDigits(text, 4, year) || !ReadDigits(text, 2, month) || !ReadDigits(text, 2, day) ||
      !ReadChar(text, '-') || !ReadDigits(text, 2, hour) || !ReadDigits(text, 2, minute) ||
      !ReadDigits(text, 2, second) || !ReadChar(text, '-') || !ReadDecimal(text, file.periodS) ||
      !ReadChar(text, '-') || !ReadDecimal(text, file.chirpS) || !text.empty()) {
    return std::nullopt;
  }
  const std::chrono::year_month_day date{std::chrono::year(year),
                                         std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (!date.ok() || hour > 23 || minute > 59 || second > 60 || !(file.periodS > 0) ||
      file.chirpS < 0 || file.chirpS >= file.periodS) {
    return std::nullopt;
  }
  const auto days = std::chrono::sys_days(date).time_since_epoch().count();
  file.startUnix = static_cast<int64_t>(days) * 86400 + hour * 3600 + minute * 60 + second;
  file.name = name;
  return file;
}

std::vector<IonogramSeries> GatherIonograms(const std::vector<std::string>& names) {
  std::vector<IonogramName> files;
  for (const std::string& name : names) {
    if (auto file = ReadIonogramName(name)) files.push_back(std::move(*file));
  }
  std::sort(files.begin(), files.end(), [](const IonogramName& a, const IonogramName& b) {
    return a.startUnix != b.startUnix ? a.startUnix < b.startUnix : a.name < b.name;
  });
  std::vector<IonogramSeries> series;
  for (IonogramName& file : files) {
    auto same = std::find_if(series.begin(), series.end(),
                             [&file](const IonogramSeries& s) { return SameChirp(s, file); });
    if (same == series.end()) {
      series.push_back({file.periodS, file.chirpS, {}});
      same = series.end() - 1;
    }
    same->chirpS = file.chirpS;
    same->files.push_back(std::move(file));
  }
  std::sort(series.begin(), series.end(), [](const IonogramSeries& a, const IonogramSeries& b) {
    return a.periodS != b.periodS ? a.periodS < b.periodS : a.chirpS < b.chirpS;
  });
  return series;
}

}  // namespace zelvoran::sdr
