// The waterfall canvas's font: the ten digits, which are all the canvas ever writes (the
// level scale and the hour numbers). They are drawn from a table of their own, so a picture
// needs no font system, comes out the same on every machine, and costs nothing to start.
#pragma once

#include <cstdint>
#include <string_view>

namespace zelvoran {

// The width of the cell of `digits`, 13 pixels high.
int DigitsWidth(std::string_view digits);

// Fills the cell of `digits` at (left, top) with the background and sets the digits' pixels
// in ink, as a canvas writes text, into the `width` x `height` pixels (row by row from the
// top); whatever falls outside them is left out, and a character other than '0'..'9' leaves
// its place blank.
void DrawDigits(uint32_t* pixels, int width, int height, int left, int top, std::string_view digits,
                uint32_t ink, uint32_t background);

}  // namespace zelvoran
