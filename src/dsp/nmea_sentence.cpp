// NMEA 0183 fields are comma separated; the checksum is the XOR of the bytes between '$'
// and '*', in two hex digits.
#include "dsp/nmea_sentence.h"

namespace zelvoran::dsp {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The body between '$' and '*' when the checksum matches.
std::optional<std::string_view> CheckedBody(std::string_view s) {
  if (s.size() < 4 || s.front() != '$') return std::nullopt;
  const size_t star = s.rfind('*');
  if (star == std::string_view::npos || star + 3 != s.size()) return std::nullopt;
  const int hi = HexDigit(s[star + 1]);
  const int lo = HexDigit(s[star + 2]);
  if (hi < 0 || lo < 0) return std::nullopt;
  uint8_t sum = 0;
  for (size_t i = 1; i < star; ++i) sum ^= static_cast<uint8_t>(s[i]);
  if (sum != hi * 16 + lo) return std::nullopt;
  return s.substr(1, star - 1);
}

// Field i of the body (0 is the address, "GPRMC").
std::string_view Field(std::string_view body, size_t index) {
  for (size_t i = 0; i < index; ++i) {
    const size_t comma = body.find(',');
    if (comma == std::string_view::npos) return {};
    body.remove_prefix(comma + 1);
  }
  return body.substr(0, body.find(','));
}

size_t FieldCount(std::string_view body) {
  size_t n = 1;
  for (char c : body) n += c == ',' ? 1 : 0;
  return n;
}

bool TwoDigits(std::string_view s, size_t at, int& value) {
  if (s.size() < at + 2) return false;
  const char a = s[at];
  const char b = s[at + 1];
  if (a < '0' || a > '9' || b < '0' || b > '9') return false;
  value = (a - '0') * 10 + (b - '0');
  return true;
}

// "hhmmss" or "hhmmss.sss": the whole second. A leap second (ss 60) names no second of
// the day, so it gives nothing.
std::optional<int32_t> SecondOfDay(std::string_view field) {
  int h = 0, m = 0, s = 0;
  if (!TwoDigits(field, 0, h) || !TwoDigits(field, 2, m) || !TwoDigits(field, 4, s)) {
    return std::nullopt;
  }
  if (field.size() > 6 && field[6] != '.') return std::nullopt;
  for (size_t i = 7; i < field.size(); ++i) {
    if (field[i] < '0' || field[i] > '9') return std::nullopt;
  }
  if (h > 23 || m > 59 || s > 59) return std::nullopt;
  return (h * 60 + m) * 60 + s;
}

}  // namespace

std::optional<NmeaTime> ParseNmeaTime(std::string_view sentence) {
  const auto body = CheckedBody(sentence);
  if (!body) return std::nullopt;
  const std::string_view address = Field(*body, 0);
  if (address.size() != 5) return std::nullopt;
  const std::string_view type = address.substr(2);
  NmeaTime time;
  if (type == "RMC") {
    time.kind = NmeaTime::Kind::Rmc;
    // Field 12, where present (NMEA 2.3 and later), is the mode: N means no valid fix.
    const std::string_view mode = FieldCount(*body) > 12 ? Field(*body, 12) : std::string_view{};
    time.fixValid = Field(*body, 2) == "A" && mode != "N";
  } else if (type == "ZDA") {
    time.kind = NmeaTime::Kind::Zda;
  } else {
    return std::nullopt;
  }
  const auto second = SecondOfDay(Field(*body, 1));
  if (!second) return std::nullopt;
  time.secondOfDay = *second;
  return time;
}

}  // namespace zelvoran::dsp
