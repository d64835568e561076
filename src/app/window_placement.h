// Where the log and statistics windows start: beside the main window where the screen has
// room, else over its empty workspace, never over its menu or its row of time, level and PPS
// readouts, never over each other and never past the screen's edge.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

namespace zelvoran {

// Top-left corners for windows of the given frame sizes, in their order. `rowBottom` is the
// first line below the main window's menu and readouts. Each window takes the first free
// place in this order: clear of the main window, the highest, then the leftmost; else over the
// main window below its readouts, the highest, then the rightmost. A window that fits nowhere
// stands against the screen's right edge below the readouts, held on the screen.
std::vector<QPoint> StartPlaces(const QRect& screen, const QRect& mainFrame, int rowBottom,
                                const std::vector<QSize>& frames);

// The top-left corner nearest to `corner` at which a window of the given frame size lies
// wholly on the screen (at its top-left when it is larger than the screen).
QPoint HeldOnScreen(const QRect& screen, const QPoint& corner, const QSize& frame);

}  // namespace zelvoran
