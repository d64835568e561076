// The waterfall's picture as a BMP file, without the image library: 24 bits a pixel, rows
// from the bottom up, each padded to four bytes, at 96 dots per inch; the same bytes as the
// image library writes for it (the windows' Save As), so the replay needs no image library
// to load at its start.
#pragma once

#include <string>

#include "display/waterfall.h"

namespace zelvoran {

std::string WaterfallBmp(const Waterfall& w);

}  // namespace zelvoran
