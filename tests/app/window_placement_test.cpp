// Start-up places of the windows that stay on top, on screens large and small and at 1.5
// scale (where the screen is two thirds as large in the windows' own pixels).
#include "app/window_placement.h"

#include <gtest/gtest.h>

namespace zelvoran {
namespace {

const QSize kLog{361, 452};
const QSize kStats{309, 392};
const QRect kMain{0, 0, 691, 507};
constexpr int kRowBottom = 82;  // below the frame's title, the menu and the readouts

TEST(WindowPlacementTest, WhereTheyFitTheyNeitherCoverTheReadoutsNorEachOtherNorLeaveTheScreen) {
  const struct {
    const char* name;
    QRect screen;
    QPoint log;
    QPoint stats;
  } cases[] = {
      {"1920x1080: side by side", {0, 0, 1920, 1080}, {691, 0}, {691 + 361, 0}},
      {"1280x1024: the statistics below the log", {0, 0, 1280, 1024}, {691, 0}, {691, 452}},
      {"1024x768: over the workspace, against the right edge",
       {0, 0, 1024, 768},
       {1024 - 361, kRowBottom},
       {1024 - 361 - 309, kRowBottom}},
      {"1280x1024 at 1.5",
       {0, 0, 853, 683},
       {853 - 361, kRowBottom},
       {853 - 361 - 309, kRowBottom}},
      {"1920x1080 at 1.5", {0, 0, 1280, 720}, {691, 0}, {691 - 309, kRowBottom}},
      {"a panel at the top", {0, 30, 1920, 1050}, {691, 30}, {691 + 361, 30}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QRect main = kMain.translated(c.screen.topLeft());
    const int rowBottom = kRowBottom + c.screen.top();
    const auto corners = StartPlaces(c.screen, main, rowBottom, {kLog, kStats});
    ASSERT_EQ(corners.size(), 2u);
    EXPECT_EQ(corners[0], c.log);
    EXPECT_EQ(corners[1], c.stats);
    const QRect log(corners[0], kLog);
    const QRect stats(corners[1], kStats);
    const QRect readouts(main.topLeft(), QPoint(main.right(), rowBottom - 1));
    for (const QRect& placed : {log, stats}) {
      EXPECT_TRUE(c.screen.contains(placed));
      EXPECT_FALSE(placed.intersects(readouts));
    }
    EXPECT_FALSE(log.intersects(stats));
  }
}

TEST(WindowPlacementTest, AWindowThatFitsNowhereStaysOnTheScreen) {
  // 1024x768 at 1.5: the log is taller than the room below the readouts.
  const QRect screen{0, 0, 683, 512};
  const auto corners = StartPlaces(screen, kMain, kRowBottom, {kLog});
  EXPECT_TRUE(screen.contains(QRect(corners.at(0), kLog)));
  EXPECT_EQ(corners[0], QPoint(683 - 361, 512 - 452));
}

TEST(WindowPlacementTest, APlaceFromTheSettingsIsHeldOnTheScreen) {
  const QRect screen{0, 0, 1024, 768};
  const struct {
    QPoint corner;
    QSize frame;
    QPoint held;
  } cases[] = {
      {{100, 100}, kLog, {100, 100}},                // on the screen already
      {{1500, 900}, kLog, {1024 - 361, 768 - 452}},  // from a larger screen
      {{-40, -10}, kStats, {0, 0}},
      {{10, 10}, {2000, 100}, {0, 10}},  // wider than the screen: its left edge shows
  };
  for (const auto& c : cases) EXPECT_EQ(HeldOnScreen(screen, c.corner, c.frame), c.held);
}

}  // namespace
}  // namespace zelvoran
