// A window that stays on top and starts over the main window hides its texts and catches
// clicks meant for its menu.
#include "app/window_placement.h"

#include <algorithm>

namespace zelvoran {

std::vector<QPoint> BesideMainWindow(const QRect& screen, const QRect& mainFrame, int rowBottom,
                                     const std::vector<QSize>& frames) {
  std::vector<QPoint> corners;
  int left = mainFrame.right() + 1;  // the next free place right of the main window
  int right = screen.right();        // and, once the screen is full, left of the last one
  for (const QSize& frame : frames) {
    if (right == screen.right() && left + frame.width() - 1 <= screen.right()) {
      corners.emplace_back(left, std::max(mainFrame.top(), screen.top()));
      left += frame.width();
    } else {
      // Over the main window's empty workspace, clear of its menu and controls.
      const int placed = std::max(screen.left(), right - frame.width() + 1);
      corners.emplace_back(placed, std::max(rowBottom, screen.top()));
      right = placed - 1;
    }
  }
  return corners;
}

QPoint HeldOnScreen(const QRect& screen, const QPoint& corner, const QSize& frame) {
  const int left =
      std::max(screen.left(), std::min(corner.x(), screen.right() - frame.width() + 1));
  const int top =
      std::max(screen.top(), std::min(corner.y(), screen.bottom() - frame.height() + 1));
  return {left, top};
}

}  // namespace zelvoran
