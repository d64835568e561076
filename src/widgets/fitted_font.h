// Fonts chosen by pixel size to fit the fixed geometry of the forms: a desktop theme's font
// and its size must not cut a text the form was laid out for.
#pragma once

#include <QFont>
#include <QString>
#include <vector>

namespace zelvoran {

struct TextRoom {
  QString text;
  int width;  // pixels the text may take
  bool operator==(const TextRoom&) const = default;
};

// `font` at the largest pixel size from `largestPixels` down to `smallestPixels` at which
// every text fits its room and a line is at most `lineHeight` pixels high (0: any); the
// smallest size when none fits.
QFont FittedFont(QFont font, int largestPixels, int smallestPixels,
                 const std::vector<TextRoom>& rooms, int lineHeight = 0);

// The desktop's fixed-pitch family, at a pixel size to be fitted.
QFont FixedPitchFont();

}  // namespace zelvoran
