// Messages as the board puts them on the line, 0xC0 and 0xDB escaped.
#pragma once

#include <cstdint>
#include <vector>

namespace zelvoran::testing {

using Bytes = std::vector<uint8_t>;

inline Bytes Frame(uint8_t type, const Bytes& body) {
  Bytes line = {0xC0, type};
  for (uint8_t b : body) {
    if (b == 0xC0 || b == 0xDB) {
      line.push_back(0xDB);
      line.push_back(b == 0xC0 ? 0xDC : 0xDD);
    } else {
      line.push_back(b);
    }
  }
  return line;
}

inline Bytes Nmea(uint8_t level, uint32_t second) {
  return Frame(0, {level, static_cast<uint8_t>((second >> 16) & 1),
                   static_cast<uint8_t>(second >> 8), static_cast<uint8_t>(second)});
}

inline Bytes Pps(uint16_t index, uint8_t fraction, uint8_t level) {
  return Frame(2, {static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index), fraction, level});
}

inline Bytes Detection(uint16_t index, uint8_t level, uint8_t correction) {
  return Frame(1,
               {static_cast<uint8_t>(index >> 8), static_cast<uint8_t>(index), level, correction});
}

}  // namespace zelvoran::testing
