// Where the log and statistics windows start: beside the main window, never over its menu
// or its row of time, level and PPS texts.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

namespace zelvoran {

// Top-left corners for windows of the given frame sizes, left to right from the main
// window's right edge at its top while the screen has room; from the first window that does
// not fit on, right to left from the screen's right edge, their tops at `rowBottom` (the
// first line below the main window's menu and controls).
std::vector<QPoint> BesideMainWindow(const QRect& screen, const QRect& mainFrame, int rowBottom,
                                     const std::vector<QSize>& frames);

// The top-left corner nearest to `corner` at which a window of the given frame size lies
// wholly on the screen (at its top-left when it is larger than the screen).
QPoint HeldOnScreen(const QRect& screen, const QPoint& corner, const QSize& frame);

}  // namespace zelvoran
