// The BMP file header and BITMAPINFOHEADER, little-endian, then the rows.
#include "display/waterfall_bmp.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace zelvoran {
namespace {

constexpr uint32_t kHeaderBytes = 14 + 40;
constexpr uint32_t kRowBytes = (kWaterfallWidth * 3 + 3) / 4 * 4;
constexpr uint32_t kImageBytes = kRowBytes * kWaterfallHeight;

// Little-endian, as the file format has it.
char* Put16(char* at, uint32_t value) {
  *at++ = static_cast<char>(value & 0xFF);
  *at++ = static_cast<char>(value >> 8 & 0xFF);
  return at;
}

char* Put32(char* at, uint32_t value) {
  return Put16(Put16(at, value & 0xFFFF), value >> 16);
}

// Four 0xAARRGGBB pixels as twelve bytes blue, green, red, in three little-endian words.
void PutFourPixels(char* to, const uint32_t* p) {
  const uint32_t words[3] = {(p[0] & 0xFFFFFF) | p[1] << 24, (p[1] >> 8 & 0xFFFF) | p[2] << 16,
                             (p[2] >> 16 & 0xFF) | p[3] << 8};
  std::memcpy(to, words, sizeof words);
}

}  // namespace

std::string WaterfallBmp(const Waterfall& w) {
  std::string out(kHeaderBytes + kImageBytes, '\0');  // the rows' padding stays nought
  char* at = out.data();
  *at++ = 'B';
  *at++ = 'M';
  at = Put32(at, kHeaderBytes + kImageBytes);
  at = Put32(at, 0);  // reserved
  at = Put32(at, kHeaderBytes);
  at = Put32(at, 40);  // the size of BITMAPINFOHEADER
  at = Put32(at, kWaterfallWidth);
  at = Put32(at, kWaterfallHeight);  // positive: the bottom row first
  at = Put16(at, 1);                 // planes
  at = Put16(at, 24);                // bits a pixel
  at = Put32(at, 0);                 // no compression
  at = Put32(at, kImageBytes);
  at = Put32(at, kPictureDotsPerMetre);
  at = Put32(at, kPictureDotsPerMetre);
  at = Put32(at, 0);  // colours used: none, no palette
  Put32(at, 0);       // important colours: all
  for (int y = 0; y < kWaterfallHeight; ++y) {
    const uint32_t* row = w.pixels() + static_cast<ptrdiff_t>(y) * kWaterfallWidth;
    char* to = out.data() + kHeaderBytes + (kWaterfallHeight - 1 - y) * kRowBytes;
    int x = 0;
    if constexpr (std::endian::native == std::endian::little) {
      for (; x + 4 <= kWaterfallWidth; x += 4, to += 12) PutFourPixels(to, row + x);
    }
    for (; x < kWaterfallWidth; ++x, to += 3) {
      const uint32_t pixel = row[x];            // read once: the bytes written could alias it
      to[0] = static_cast<char>(pixel & 0xFF);  // blue, green, red
      to[1] = static_cast<char>(pixel >> 8 & 0xFF);
      to[2] = static_cast<char>(pixel >> 16 & 0xFF);
    }
  }
  return out;
}

}  // namespace zelvoran
