// Locators are decoded by Hamlib; the numbers are read without the regional separator, as a
// file shared between listeners must be.
#include "catalogue/geo_point.h"

#include <dlfcn.h>
#include <hamlib/rig.h>
#include <hamlib/rotator.h>

#include <cstdio>

#include "catalogue/decimal_text.h"

namespace zelvoran {
namespace {

// Hamlib is loaded the first time a locator is read, not at every start: with the radio
// libraries it brings along it would be a third of a replay's start. Without it (a broken
// installation) no locator is taken, and the program says why once.
using LocatorDecoder = decltype(&locator2longlat);

LocatorDecoder Hamlib() {
  static const LocatorDecoder decoder = []() -> LocatorDecoder {
    void* library = ::dlopen(ZELVORAN_HAMLIB, RTLD_NOW | RTLD_LOCAL);
    auto decode = library != nullptr
                      ? reinterpret_cast<LocatorDecoder>(::dlsym(library, "locator2longlat"))
                      : nullptr;
    auto quiet = library != nullptr
                     ? reinterpret_cast<decltype(&rig_set_debug)>(::dlsym(library, "rig_set_debug"))
                     : nullptr;
    if (decode == nullptr || quiet == nullptr) {
      const char* why = ::dlerror();
      std::fprintf(stderr, "Hamlib cannot be loaded, no locator is read: %s\n",
                   why != nullptr ? why : ZELVORAN_HAMLIB);
      return nullptr;
    }
    // Hamlib tells of every call on standard error unless told to be quiet.
    quiet(RIG_DEBUG_NONE);
    return decode;
  }();
  return decoder;
}

constexpr size_t kShortestLocator = 4;
constexpr size_t kLongestLocator = 10;

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<GeoPoint> LocatorPoint(std::string_view locator) {
  if (locator.size() < kShortestLocator || locator.size() > kLongestLocator ||
      locator.size() % 2 != 0) {
    return std::nullopt;
  }
  const LocatorDecoder decode = Hamlib();
  if (decode == nullptr) return std::nullopt;
  const std::string text(locator);
  double lon = 0;
  double lat = 0;
  if (decode(&lon, &lat, text.c_str()) != RIG_OK) return std::nullopt;
  return GeoPoint{lat, lon};
}

std::optional<GeoPoint> DegreesPoint(double lat, double lon) {
  if (!(lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180)) return std::nullopt;
  return GeoPoint{lat, lon};
}

std::optional<GeoPoint> ParsePosition(std::string_view text) {
  text = Trimmed(text);
  const size_t comma = text.find(',');
  if (comma == std::string_view::npos) return LocatorPoint(text);
  const auto lat = DecimalNumber(Trimmed(text.substr(0, comma)));
  const auto lon = DecimalNumber(Trimmed(text.substr(comma + 1)));
  if (!lat || !lon) return std::nullopt;
  return DegreesPoint(*lat, *lon);
}

}  // namespace zelvoran
