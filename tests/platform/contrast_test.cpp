// Contrast of text on the workspace colours themes give.
#include "platform/contrast.h"

#include <gtest/gtest.h>

namespace zelvoran {
namespace {

TEST(ContrastTest, RatiosOfKnownPairs) {
  EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(Qt::white, Qt::white), 1.0, 1e-9);
  EXPECT_NEAR(ContrastRatio(Qt::white, QColor(0xa0, 0xa0, 0xa0)), 2.6, 0.05);
  EXPECT_NEAR(ContrastRatio(QColor(0xa0, 0xa0, 0xa0), Qt::white),
              ContrastRatio(Qt::white, QColor(0xa0, 0xa0, 0xa0)), 1e-12);
}

TEST(ContrastTest, TextColourIsReadableOnEveryWorkspace) {
  const QColor workspaces[] = {QColor(0xa0, 0xa0, 0xa0), QColor(0x80, 0x80, 0x80),
                               QColor(0x30, 0x30, 0x30), QColor(0xf0, 0xf0, 0xf0),
                               QColor(0x00, 0x00, 0x80), QColor(0x75, 0x75, 0x75)};
  for (const QColor& background : workspaces) {
    EXPECT_GE(ContrastRatio(ReadableTextOn(background), background), 4.5)
        << background.name().toStdString();
  }
}

}  // namespace
}  // namespace zelvoran
