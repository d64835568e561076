// Locators are decoded by Hamlib; the numbers are read without the regional separator, as a
// file shared between listeners must be. Hamlib is large and brings the USB, udev and INDI
// libraries with it: it is loaded at the first locator read, not at every program's start.
#include "catalogue/geo_point.h"

#include <dlfcn.h>
#include <hamlib/rig.h>
#include <hamlib/rotator.h>

#include <cstdio>

#include "catalogue/decimal_text.h"

namespace zelvoran {
namespace {

constexpr size_t kShortestLocator = 4;
constexpr size_t kLongestLocator = 10;
// The run-time name of the Hamlib whose headers this is built with (Debian's libhamlib4).
constexpr const char* kHamlibLibrary = "libhamlib.so.4";

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Hamlib's locator decoder, or nullptr (said once on standard error) where it does not load.
decltype(&locator2longlat) LocatorDecoder() {
  static const auto decoder = [] {
    void* library = ::dlopen(kHamlibLibrary, RTLD_NOW | RTLD_LOCAL);
    const auto decode =
        library != nullptr
            ? reinterpret_cast<decltype(&locator2longlat)>(::dlsym(library, "locator2longlat"))
            : nullptr;
    const auto quiet =
        library != nullptr
            ? reinterpret_cast<decltype(&rig_set_debug)>(::dlsym(library, "rig_set_debug"))
            : nullptr;
    if (decode == nullptr || quiet == nullptr) {
      const char* why = ::dlerror();
      std::fprintf(stderr, "%s does not load (%s): no locator can be read\n", kHamlibLibrary,
                   why != nullptr ? why : "no locator decoder in it");
      return decltype(&locator2longlat){nullptr};
    }
    // Hamlib tells of every call on standard error unless told to be quiet.
    quiet(RIG_DEBUG_NONE);
    return decode;  // kept loaded for the rest of the run
  }();
  return decoder;
}

}  // namespace

std::optional<GeoPoint> LocatorPoint(std::string_view locator) {
  if (locator.size() < kShortestLocator || locator.size() > kLongestLocator ||
      locator.size() % 2 != 0) {
    return std::nullopt;
  }
  const auto decode = LocatorDecoder();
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
