// Cutting texts that may hold UTF-8 without splitting a character: a broken byte left at the
// end would be written back into files and shown as garbage.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zelvoran {

inline bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// At most `most` bytes, ending before a character that does not fit whole.
inline std::string CutToBytes(std::string_view text, size_t most) {
  if (text.size() <= most) return std::string(text);
  size_t end = most;
  while (end > 0 && IsContinuationByte(text[end])) --end;
  return std::string(text.substr(0, end));
}

// At most `most` characters; continuation bytes belong to the character before them.
inline std::string CutToCharacters(std::string_view text, size_t most) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsContinuationByte(text[i])) continue;
    if (characters == most) return std::string(text.substr(0, i));
    ++characters;
  }
  return std::string(text);
}

}  // namespace zelvoran
