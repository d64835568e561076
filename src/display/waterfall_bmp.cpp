// The BMP file header and BITMAPINFOHEADER, little-endian, then the rows.
#include "display/waterfall_bmp.h"

#include <cstdint>

namespace zelvoran {
namespace {

constexpr uint32_t kHeaderBytes = 14 + 40;
constexpr uint32_t kRowBytes = (kWaterfallWidth * 3 + 3) / 4 * 4;
constexpr uint32_t kImageBytes = kRowBytes * kWaterfallHeight;

void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8 & 0xFF);
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

}  // namespace

std::string WaterfallBmp(const Waterfall& w) {
  std::string out;
  out.reserve(kHeaderBytes + kImageBytes);
  out += "BM";
  Put32(out, kHeaderBytes + kImageBytes);
  Put32(out, 0);  // reserved
  Put32(out, kHeaderBytes);
  Put32(out, 40);  // the size of BITMAPINFOHEADER
  Put32(out, kWaterfallWidth);
  Put32(out, kWaterfallHeight);  // positive: the bottom row first
  Put16(out, 1);                 // planes
  Put16(out, 24);                // bits a pixel
  Put32(out, 0);                 // no compression
  Put32(out, kImageBytes);
  Put32(out, kPictureDotsPerMetre);
  Put32(out, kPictureDotsPerMetre);
  Put32(out, 0);  // colours used: none, no palette
  Put32(out, 0);  // important colours: all
  for (int y = kWaterfallHeight - 1; y >= 0; --y) {
    const uint32_t* row = w.pixels() + static_cast<ptrdiff_t>(y) * kWaterfallWidth;
    for (int x = 0; x < kWaterfallWidth; ++x) {
      out += static_cast<char>(row[x] & 0xFF);  // blue, green, red
      out += static_cast<char>(row[x] >> 8 & 0xFF);
      out += static_cast<char>(row[x] >> 16 & 0xFF);
    }
    out.append(kRowBytes - kWaterfallWidth * 3, '\0');
  }
  return out;
}

}  // namespace zelvoran
