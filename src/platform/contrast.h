// Text colours that stay readable on whatever background a desktop theme gives.
#pragma once

#include <QColor>

namespace zelvoran {

// The contrast ratio of two colours by their relative luminance, 1 (none) to 21.
double ContrastRatio(const QColor& a, const QColor& b);

// Black or white, whichever stands out more on `background`.
QColor ReadableTextOn(const QColor& background);

}  // namespace zelvoran
