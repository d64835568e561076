// Pixel sizes do not follow the desktop's font DPI or point size, so a fitted font keeps
// fitting whatever the theme says.
#include "widgets/fitted_font.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <algorithm>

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

// The largest size that fits, in pixels.
int FittingPixels(QFont font, int largestPixels, int smallestPixels,
                  const std::vector<TextRoom>& rooms, int lineHeight) {
  for (int pixels = largestPixels; pixels > smallestPixels; --pixels) {
    font.setPixelSize(pixels);
    if (Fits(font, rooms, lineHeight)) return pixels;
  }
  return smallestPixels;
}

// A fit asked for, by the font's description: a font itself would keep its engines, and
// those must not outlive the application.
struct FitAsked {
  QString font;
  uint inherited;  // fonts alike may differ in which attributes a widget inherits
  int largestPixels;
  int smallestPixels;
  std::vector<TextRoom> rooms;
  int lineHeight;
  bool operator==(const FitAsked&) const = default;
};

}  // namespace

// Every window of a kind asks for the same fit (eight waterfall windows): each is measured
// once. Windows are made on the GUI thread only, and a handful of fits are ever asked for.
QFont FittedFont(QFont font, int largestPixels, int smallestPixels,
                 const std::vector<TextRoom>& rooms, int lineHeight) {
  static std::vector<std::pair<FitAsked, int>> fitted;
  const FitAsked asked{font.toString(), font.resolveMask(), largestPixels, smallestPixels,
                       rooms,           lineHeight};
  auto earlier = std::find_if(fitted.begin(), fitted.end(),
                              [&asked](const auto& fit) { return fit.first == asked; });
  if (earlier == fitted.end()) {
    fitted.emplace_back(asked,
                        FittingPixels(font, largestPixels, smallestPixels, rooms, lineHeight));
    earlier = std::prev(fitted.end());
  }
  font.setPixelSize(earlier->second);
  return font;
}

QFont FixedPitchFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  return font;
}

}  // namespace zelvoran
