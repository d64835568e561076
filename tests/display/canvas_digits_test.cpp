// The canvas's digits: their cell, their places and their clipping at the picture's edges.
#include "display/canvas_digits.h"

#include <gtest/gtest.h>

#include <QImage>

#include <string>
#include <vector>

namespace zelvoran {
namespace {

constexpr QRgb kInk = 0xFF000000;
constexpr QRgb kPaper = 0xFFFFFFFF;
constexpr QRgb kGround = 0xFF808080;  // what was there before

QImage Ground(int width, int height) {
  QImage picture(width, height, QImage::Format_RGB32);
  picture.fill(kGround);
  return picture;
}

void Draw(QImage& picture, int left, int top, std::string_view digits) {
  DrawDigits(reinterpret_cast<uint32_t*>(picture.bits()), picture.width(), picture.height(), left,
             top, digits, kInk, kPaper);
}

// '#' ink, '.' the cell's fill, ' ' untouched.
std::vector<std::string> Art(const QImage& picture) {
  std::vector<std::string> rows;
  for (int y = 0; y < picture.height(); ++y) {
    std::string row;
    for (int x = 0; x < picture.width(); ++x) {
      const QRgb c = picture.pixel(x, y);
      row += c == kInk ? '#' : c == kPaper ? '.' : c == kGround ? ' ' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(CanvasDigitsTest, ACellOfThirteenRowsWithTheDigitsAtTheirPlaces) {
  EXPECT_EQ(DigitsWidth(""), 0);
  EXPECT_EQ(DigitsWidth("7"), 7);
  EXPECT_EQ(DigitsWidth("150"), 21);
  EXPECT_EQ(DigitsWidth("12345"), 35);
  QImage picture = Ground(25, 15);
  Draw(picture, 2, 1, "150");
  // The second digit stands at 6, the third at 13: 447/64 of a pixel apart, rounded down.
  const std::vector<std::string> expected = {
      "                         ",  //
      "  .....................  ",  //
      "  .....................  ",  //
      "  .###...####....###...  ",  //
      "  ...#...#......##.##..  ",  //
      "  ...#...#......#...#..  ",  //
      "  ...#...####...#...#..  ",  //
      "  ...#.......#..#...#..  ",  //
      "  ...#.......#..#...#..  ",  //
      "  ...#.......#..##.##..  ",  //
      "  .#####.####....###...  ",  //
      "  .....................  ",  //
      "  .....................  ",  //
      "  .....................  ",  //
      "                         ",  //
  };
  EXPECT_EQ(Art(picture), expected);
}

TEST(CanvasDigitsTest, WhatFallsOutsideThePictureIsLeftOutAndOtherCharactersBlank) {
  QImage whole = Ground(40, 20);
  Draw(whole, 10, 5, "8-8");
  for (int y = 5; y < 18; ++y) {
    for (int x = 16; x < 23; ++x) EXPECT_EQ(whole.pixel(x, y), kPaper) << "the minus, " << x;
  }
  for (const auto& [left, top] : {std::pair{-7, -4}, std::pair{-15, 10}, std::pair{30, 12}}) {
    QImage clipped = Ground(40, 20);
    Draw(clipped, left, top, "8-8");
    for (int y = 0; y < 20; ++y) {
      for (int x = 0; x < 40; ++x) {
        const int wx = x - left + 10;
        const int wy = y - top + 5;
        const bool inside = wx >= 0 && wx < 40 && wy >= 0 && wy < 20;
        EXPECT_EQ(clipped.pixel(x, y), inside ? whole.pixel(wx, wy) : kGround)
            << left << "," << top << " at " << x << "," << y;
      }
    }
  }
}

}  // namespace
}  // namespace zelvoran
