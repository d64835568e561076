// A window that stays on top and starts over the main window hides its texts and catches
// clicks meant for its menu.
#include "app/window_placement.h"

#include <algorithm>

namespace zelvoran {

std::vector<QPoint> BesideMainWindow(const QRect& screen, const QRect& mainFrame, int rowBottom,
                                     const std::vector<QSize>& frames) {
  std::vector<QPoint> corners;
  int left = mainFrame.right() + 1;
  for (const QSize& frame : frames) {
    if (left + frame.width() - 1 <= screen.right()) {
      corners.emplace_back(left, std::max(mainFrame.top(), screen.top()));
      left += frame.width();
    } else {
      corners.emplace_back(std::max(screen.left(), screen.right() - frame.width() + 1),
                           std::max(rowBottom, screen.top()));
    }
  }
  return corners;
}

}  // namespace zelvoran
