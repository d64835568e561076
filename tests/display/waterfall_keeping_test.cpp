// A waterfall kept across a restart: its picture file read back exactly, and the picture moved
// on over the time the receiver was not running.
#include <gtest/gtest.h>

#include <QImage>

#include <QBuffer>

#include "display/waterfall.h"
#include "display/waterfall_ageing.h"
#include "display/waterfall_picture_file.h"
#include "support/hub_fixture.h"

namespace zelvoran {
namespace {

struct Labels : WaterfallObserver {
  void WaterfallPictureChanged(int) override {}
  void WaterfallNextLabel(int, const std::string& t) override { next = t; }
  std::string next;
};

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr int64_t kPeriodMs = 300'000;

class WaterfallKeepingTest : public ::testing::Test {
 protected:
  WaterfallKeepingTest() {
    s.Periods = {300, 450, 0, 0, 0, 0, 0, 0, 0, 0};
    s.PpsTime = 36000;
    w.Reset();
    w.ChirpMs = 5000;
  }
  // A picture with a capture in it: samples 200 across the first column.
  void Capture() {
    const std::vector<uint8_t> run(200, 200);
    w.AddSamples(run.data(), run.size(), 4990 - 10);
  }
  QRgb Pixel(int x, int y) const { return w.picture().pixel(x, y); }

  ReceiverState s;
  Labels labels;
  Waterfall w{s, labels, 0};
};

TEST_F(WaterfallKeepingTest, ThePictureFileReadsBackAsItWasWritten) {
  w.PeriodIndex = 1;  // 450 s: columns of 1.5 pixels
  Capture();
  w.Column = 12.5L;
  w.LastHour = 7;
  w.SetNextLabel("next: 07:30:00");
  const QByteArray file = WaterfallPictureFile(w, 1'700'000'000'123);

  Labels otherLabels;
  Waterfall back(s, otherLabels, 1);
  back.Reset();
  std::string problem;
  EXPECT_EQ(RestoreWaterfallPicture(back, file, problem), 1'700'000'000'123);
  EXPECT_EQ(back.picture(), w.picture());
  EXPECT_EQ(back.Column, 12.5L);
  EXPECT_EQ(back.LastHour, 7);
  EXPECT_EQ(back.Row, -1);
  EXPECT_EQ(otherLabels.next, "next: 07:30:00");
}

TEST_F(WaterfallKeepingTest, AFileThatIsNoSuchPictureLeavesTheWaterfallAsItWas) {
  QImage wide(400, 190, QImage::Format_RGB32);
  wide.setText("Zelvoran-Column", "0");
  wide.setText("Zelvoran-LastHour", "-1");
  wide.setText("Zelvoran-Written", "0");
  QByteArray wideFile;
  QBuffer buffer(&wideFile);
  buffer.open(QIODevice::WriteOnly);
  wide.save(&buffer, "PNG");
  QImage bare = w.picture();
  QByteArray bareFile;
  QBuffer bareBuffer(&bareFile);
  bareBuffer.open(QIODevice::WriteOnly);
  bare.save(&bareBuffer, "PNG");

  const QByteArray whole = WaterfallPictureFile(w, 0);
  // A chunk that claims 2 GB in a file of a few bytes: refused before room is made for it.
  const QByteArray hugeChunk = whole.left(33) + QByteArray("\x7f\xff\xff\xf0tEXtZelvoran", 16);
  const struct {
    const char* name;
    QByteArray file;
  } cases[] = {{"not a picture", "[zelvoran]\n"},
               {"a chunk longer than the file", hugeChunk},
               {"a picture cut short", whole.left(whole.size() - 5)},
               {"a picture of another size", wideFile},
               {"a picture without a capture position", bareFile}};
  Capture();
  const QImage before = w.picture();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string problem;
    EXPECT_FALSE(RestoreWaterfallPicture(w, c.file, problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_EQ(w.picture(), before);
  }
}

TEST_F(WaterfallKeepingTest, TheCapturesMissedMoveThePictureOnWithTheirTicksAndLabel) {
  // Saved at 00:50:00 UTC; the captures at 00:50:04.990, 00:55:04.990 and 01:00:04.990 fell
  // due before 01:00:05.
  const int64_t saved = 10 * kPeriodMs;
  AgeWaterfall(w, saved, 12 * kPeriodMs + 5000, 0);
  EXPECT_EQ(w.Column, 3);
  EXPECT_EQ(w.Row, -1);
  EXPECT_EQ(w.LastHour, 1);
  EXPECT_EQ(Pixel(30 + 2, 172), 0xFF000000u);  // the tick of the new hour, at the third column
  EXPECT_EQ(labels.next, "next: 01:05:05");
  // Nothing is drawn in the columns skipped.
  for (int x = 30; x < 33; ++x) EXPECT_EQ(Pixel(x, 100), kWhite) << x;

  // On a scale behind UTC the same instants come later: one fewer before 01:00:05.
  w.Reset();
  w.ChirpMs = 5000;
  AgeWaterfall(w, saved, 12 * kPeriodMs + 5000, 2000);
  EXPECT_EQ(w.Column, 2);
}

TEST_F(WaterfallKeepingTest, ColumnsOlderThanADayAreGone) {
  Capture();
  ASSERT_NE(Pixel(30, 100), kWhite);
  AgeWaterfall(w, 0, 25 * 3600 * 1000LL, 0);
  for (int x = 30; x <= 317; ++x) ASSERT_EQ(Pixel(x, 100), kWhite) << x;
  EXPECT_EQ(static_cast<int>(w.Column), 287);

  // A few hours later the capture is still there, moved left by its age.
  w.Reset();
  w.ChirpMs = 5000;
  w.Column = 100;
  Capture();
  AgeWaterfall(w, 0, 2 * 3600 * 1000LL, 0);  // 24 captures
  EXPECT_EQ(w.Column, 125);
  EXPECT_NE(Pixel(130, 100), kWhite);
}

TEST_F(WaterfallKeepingTest, AnIdleWindowOrNoGapLeavesThePictureAsItIs) {
  Capture();
  const QImage before = w.picture();
  const long double column = w.Column;
  AgeWaterfall(w, 10 * kPeriodMs, 5 * kPeriodMs, 0);  // the clock went back
  w.ChirpMs = kIdle;
  AgeWaterfall(w, 0, 100 * kPeriodMs, 0);
  w.ChirpMs = 5000;
  w.PeriodIndex = 2;  // an empty slot
  AgeWaterfall(w, 0, 100 * kPeriodMs, 0);
  EXPECT_EQ(w.picture(), before);
  EXPECT_EQ(w.Column, column);
}

}  // namespace
}  // namespace zelvoran
