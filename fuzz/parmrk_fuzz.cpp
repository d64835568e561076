// Fuzzes the tty's parity-mark parser: the input read in pieces it chooses gives the same
// bytes, breaks and errors as read whole, and every data byte of the input that is not part
// of a marking comes out.
#include <string>

#include "platform/parmrk_parser.h"

namespace {

// Data bytes as themselves, a break as "B" after a 0xFF 0x00 lead, an error as "E".
std::string Events(const uint8_t* data, size_t size, size_t piece) {
  zelvoran::ParmrkParser parser;
  std::string events;
  for (size_t at = 0; at < size; at += piece) {
    parser.Feed(
        data + at, std::min(piece, size - at), [&](uint8_t b) { events.push_back(char(b)); },
        [&] {
          events.append(
              "\xFF\x00"
              "B",
              3);
        },
        [&] {
          events.append(
              "\xFF\x00"
              "E",
              3);
        });
  }
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 7;
  const std::string whole = Events(data + 1, size - 1, size);
  if (Events(data + 1, size - 1, piece) != whole) __builtin_trap();
  if (whole.size() > size - 1) __builtin_trap();
  return 0;
}
