// Pixel sizes do not follow the desktop's font DPI or point size, so a fitted font keeps
// fitting whatever the theme says.
#include "widgets/fitted_font.h"

#include <QFontDatabase>
#include <QFontMetrics>

namespace zelvoran {
namespace {

bool Fits(const QFont& font, const std::vector<TextRoom>& rooms, int lineHeight) {
  const QFontMetrics metrics(font);
  if (lineHeight > 0 && metrics.height() > lineHeight) return false;
  for (const TextRoom& room : rooms) {
    if (metrics.horizontalAdvance(room.text) > room.width) return false;
  }
  return true;
}

}  // namespace

QFont FittedFont(QFont font, int largestPixels, int smallestPixels,
                 const std::vector<TextRoom>& rooms, int lineHeight) {
  for (int pixels = largestPixels; pixels > smallestPixels; --pixels) {
    font.setPixelSize(pixels);
    if (Fits(font, rooms, lineHeight)) return font;
  }
  font.setPixelSize(smallestPixels);
  return font;
}

QFont FixedPitchFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  return font;
}

}  // namespace zelvoran
