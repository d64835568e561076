// Start-up places of the windows that stay on top, on screens large and small.
#include "app/window_placement.h"

#include <gtest/gtest.h>

namespace zelvoran {
namespace {

const QSize kLog{361, 452};
const QSize kStats{309, 392};

TEST(WindowPlacementTest, SideBySideWhereTheScreenHasRoom) {
  const auto corners = BesideMainWindow({0, 0, 1920, 1080}, {0, 0, 691, 507}, 70, {kLog, kStats});
  ASSERT_EQ(corners.size(), 2u);
  EXPECT_EQ(corners[0], QPoint(691, 0));
  EXPECT_EQ(corners[1], QPoint(691 + 361, 0));
}

TEST(WindowPlacementTest, AgainstTheRightEdgeBelowTheControlsOnASmallScreen) {
  const QRect screen{0, 0, 1024, 768};
  const QRect main{0, 0, 691, 507};
  const int rowBottom = 70;
  const auto corners = BesideMainWindow(screen, main, rowBottom, {kLog, kStats});
  ASSERT_EQ(corners.size(), 2u);
  const QRect log(corners[0], kLog);
  const QRect stats(corners[1], kStats);
  for (const QRect& placed : {log, stats}) {
    EXPECT_TRUE(screen.contains(placed));
    // Nothing of the menu bar and the control row is covered.
    EXPECT_FALSE(placed.intersects({main.left(), main.top(), main.width(), rowBottom}));
  }
  EXPECT_FALSE(log.intersects(stats));
  EXPECT_EQ(corners[0], QPoint(1024 - 361, rowBottom));
  EXPECT_EQ(corners[1], QPoint(1024 - 361 - 309, rowBottom));
}

TEST(WindowPlacementTest, KeepsToTheFreeAreaOfAScreenWithAPanel) {
  const auto corners = BesideMainWindow({0, 30, 1920, 1050}, {0, 30, 691, 507}, 100, {kLog});
  EXPECT_EQ(corners.at(0), QPoint(691, 30));
}

}  // namespace
}  // namespace zelvoran
