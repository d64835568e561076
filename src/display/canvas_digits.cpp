// The digits of DejaVu Sans at 11 pixels, drawn without anti-aliasing: the face the canvas
// had through the system's fonts on a standard Debian desktop, so the pictures stay as they
// were there. Each digit is 447/64 of a pixel wide (6.98); a digit stands at the whole pixel
// at or left of its place, and the cell is the digits' width rounded to the nearest pixel.
#include "display/canvas_digits.h"

#include <array>
#include <cstddef>

namespace zelvoran {
namespace {

constexpr int kCellHeight = 13;
constexpr int kAdvance64 = 447;  // a digit's width in 64ths of a pixel
constexpr int kInkTop = 2;       // the first row of the cell with ink
constexpr int kInkRows = 8;
constexpr int kInkColumns = 6;

// Rows 2 to 9 of the cell, columns 0 to 5 from the digit's place; '#' is ink.
constexpr std::array<std::array<std::string_view, kInkRows>, 10> kGlyphs = {{
    {"..###.", ".##.##", ".#...#", ".#...#", ".#...#", ".#...#", ".##.##", "..###."},  // 0
    {".###..", "...#..", "...#..", "...#..", "...#..", "...#..", "...#..", ".#####"},  // 1
    {"..###.", ".#...#", ".....#", ".....#", "....#.", "...#..", "..#...", ".#####"},  // 2
    {"..###.", ".#...#", ".....#", "..###.", ".....#", ".....#", ".#...#", "..###."},  // 3
    {"....#.", "...##.", "..#.#.", ".#..#.", "#...#.", "######", "....#.", "....#."},  // 4
    {".####.", ".#....", ".#....", ".####.", ".....#", ".....#", ".....#", ".####."},  // 5
    {"...###", "..#...", ".#....", ".####.", ".#...#", ".#...#", ".#...#", "..###."},  // 6
    {".#####", ".....#", "....#.", "....#.", "...#..", "...#..", "...#..", "..#..."},  // 7
    {"..###.", ".#...#", ".#...#", "..###.", ".#...#", ".#...#", ".#...#", "..###."},  // 8
    {"..###.", ".#...#", ".#...#", ".#...#", "..####", ".....#", "....#.", ".###.."},  // 9
}};

struct Pixels {
  uint32_t* at;
  int width;
  int height;
  void Set(int x, int y, uint32_t colour) const {
    if (x >= 0 && x < width && y >= 0 && y < height)
      at[static_cast<ptrdiff_t>(y) * width + x] = colour;
  }
};

}  // namespace

int DigitsWidth(std::string_view digits) {
  return (static_cast<int>(digits.size()) * kAdvance64 + 32) / 64;
}

void DrawDigits(uint32_t* pixels, int width, int height, int left, int top, std::string_view digits,
                uint32_t ink, uint32_t background) {
  const Pixels picture{pixels, width, height};
  const int cellWidth = DigitsWidth(digits);
  for (int y = top; y < top + kCellHeight; ++y) {
    for (int x = left; x < left + cellWidth; ++x) picture.Set(x, y, background);
  }
  for (size_t i = 0; i < digits.size(); ++i) {
    if (digits[i] < '0' || digits[i] > '9') continue;
    const auto& glyph = kGlyphs[static_cast<size_t>(digits[i] - '0')];
    const int place = left + static_cast<int>(i) * kAdvance64 / 64;
    for (int row = 0; row < kInkRows; ++row) {
      for (int column = 0; column < kInkColumns; ++column) {
        if (glyph[row][column] == '#') picture.Set(place + column, top + kInkTop + row, ink);
      }
    }
  }
}

}  // namespace zelvoran
