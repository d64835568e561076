// Time-of-day texts of a second of day.
#pragma once

#include <cstddef>
#include <string>

namespace zelvoran {

// HH:MM:SS.ssss; each field zero-filled in its first character only, never cut, and the
// seconds rounded on their own (86399.99996 gives 23:59:60.0000).
std::string TimeText(long double seconds);

// `text` with "0" put in front until it is `width` characters long.
std::string ZeroPad(std::string text, std::size_t width);

}  // namespace zelvoran
