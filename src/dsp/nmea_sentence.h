// Reads the time out of a GPS receiver's NMEA sentences: RMC (time and fix status) and ZDA
// (time only), from any talker (GP, GN, GL, ...), checksum required.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace zelvoran::dsp {

struct NmeaTime {
  enum class Kind { Rmc, Zda };
  Kind kind = Kind::Rmc;
  int32_t secondOfDay = -1;  // the whole UTC second the sentence names, 0..86399
  bool fixValid = false;     // RMC: status A (and no "not valid" mode); ZDA: always false
};

// One sentence without its line end, "$GPRMC,...*hh". Nothing for other sentences, a bad
// or missing checksum, or a time field that is not a time of day.
std::optional<NmeaTime> ParseNmeaTime(std::string_view sentence);

}  // namespace zelvoran::dsp
