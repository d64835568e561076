// A window that stays on top and starts over the main window's readouts hides them and
// catches clicks meant for its menu. The places tried are the edges of what already stands:
// the main window, the screen and the windows placed before.
#include "app/window_placement.h"

#include <algorithm>
#include <optional>

namespace zelvoran {
namespace {

struct Room {
  QRect screen;
  QRect readouts;  // the main window's menu and readout row
  std::vector<QRect> taken;

  bool Free(const QRect& r) const {
    if (!screen.contains(r) || r.intersects(readouts)) return false;
    return std::none_of(taken.begin(), taken.end(),
                        [&](const QRect& t) { return t.intersects(r); });
  }
};

std::vector<int> Lefts(const Room& room, const QRect& main, const QSize& frame) {
  std::vector<int> lefts = {main.right() + 1, room.screen.right() - frame.width() + 1, main.left()};
  for (const QRect& t : room.taken) {
    lefts.push_back(t.right() + 1);
    lefts.push_back(t.left() - frame.width());
  }
  return lefts;
}

std::vector<int> Tops(const Room& room, const QRect& main) {
  std::vector<int> tops = {std::max(main.top(), room.screen.top()), room.readouts.bottom() + 1,
                           main.bottom() + 1};
  for (const QRect& t : room.taken) tops.push_back(t.bottom() + 1);
  std::sort(tops.begin(), tops.end());
  return tops;
}

// The first free place among the candidates, by the order the header gives.
std::optional<QPoint> FreePlace(const Room& room, const QRect& main, const QSize& frame) {
  std::vector<int> lefts = Lefts(room, main, frame);
  std::sort(lefts.begin(), lefts.end());
  const std::vector<int> tops = Tops(room, main);
  for (const bool overMain : {false, true}) {
    for (const int top : tops) {
      auto tryLeft = [&](int left) -> std::optional<QPoint> {
        const QRect r(QPoint(left, top), frame);
        if (r.intersects(main) != overMain || !room.Free(r)) return std::nullopt;
        return r.topLeft();
      };
      if (!overMain) {
        for (const int left : lefts) {
          if (auto p = tryLeft(left)) return p;
        }
      } else {
        for (auto left = lefts.rbegin(); left != lefts.rend(); ++left) {
          if (auto p = tryLeft(*left)) return p;
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<QPoint> StartPlaces(const QRect& screen, const QRect& mainFrame, int rowBottom,
                                const std::vector<QSize>& frames) {
  Room room{
      screen,
      QRect(QPoint(mainFrame.left(), mainFrame.top()), QPoint(mainFrame.right(), rowBottom - 1)),
      {}};
  std::vector<QPoint> corners;
  for (const QSize& frame : frames) {
    const QPoint corner =
        FreePlace(room, mainFrame, frame)
            .value_or(
                HeldOnScreen(screen, QPoint(screen.right() - frame.width() + 1, rowBottom), frame));
    corners.push_back(corner);
    room.taken.emplace_back(corner, frame);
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
