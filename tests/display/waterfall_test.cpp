// Waterfall capture and picture, fed samples as the time base hands them on.
#include "display/waterfall.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include <memory>

#include "display/waterfall_bmp.h"
#include "display/waterfall_controls.h"
#include "support/frames.h"
#include "support/hub_fixture.h"

namespace zelvoran {
namespace {

struct Labels : WaterfallObserver {
  void WaterfallPictureChanged(int) override {}
  void WaterfallNextLabel(int, const std::string& t) override { next = t; }
  std::string next;
};

constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

class WaterfallTest : public ::testing::Test {
 protected:
  WaterfallTest() {
    s.Periods = {300, 450, 150, 900, 0, 0, 0, 0, 0, 0};
    s.PpsTime = 36000;  // 10:00:00
    w.Reset();
  }
  // Samples for [fromMs, toMs), one a millisecond, each its millisecond mod 256, in runs of
  // `runLength`.
  void Feed(int64_t fromMs, int64_t toMs, Waterfall& to, size_t runLength = 1000) {
    std::vector<uint8_t> run;
    for (int64_t t = fromMs; t < toMs;) {
      run.clear();
      const int64_t first = t;
      while (t < toMs && run.size() < runLength) run.push_back(static_cast<uint8_t>(t++ % 256));
      to.AddSamples(run.data(), run.size(), static_cast<int32_t>(first % 86'400'000));
    }
  }
  void Feed(int64_t fromMs, int64_t toMs) { Feed(fromMs, toMs, w); }
  QRgb Pixel(int x, int y) const { return w.picture().pixel(x, y); }
  static QRgb Grey(int sample) { return qRgb(255 - sample, 255 - sample, 255 - sample); }

  ReceiverState s;
  Labels labels;
  Waterfall w{s, labels, 0};
};

TEST_F(WaterfallTest, ClearDrawsTheFrameAndScale) {
  EXPECT_EQ(Pixel(29, 171), kBlack);
  EXPECT_EQ(Pixel(317, 171), kBlack);
  EXPECT_EQ(Pixel(318, 171), kWhite);  // end points are not drawn
  EXPECT_EQ(Pixel(29, 188), kBlack);
  EXPECT_EQ(Pixel(29, 189), kWhite);
  EXPECT_EQ(Pixel(26, 110), kBlack);
  EXPECT_EQ(Pixel(25, 110), kWhite);
  EXPECT_EQ(Pixel(100, 100), kWhite);
  EXPECT_EQ(w.Row, -1);
  EXPECT_EQ(w.ChirpMs, kIdle);
}

TEST_F(WaterfallTest, CaptureCoversTenMillisecondsBeforeToOneFiftyAfter) {
  w.ChirpMs = 5000;
  Feed(36'000'000, 36'000'000 + 4989);
  EXPECT_EQ(w.Row, -1);
  Feed(36'004'989, 36'004'990 + 161);
  EXPECT_EQ(w.Row, -1);  // complete
  EXPECT_EQ(w.Column, 1);
  // Row 0, the sample of 4.990 s, is at the bottom; row 160, of 5.150 s, at the top.
  EXPECT_EQ(Pixel(30, 170), Grey(36'004'990 % 256));
  EXPECT_EQ(Pixel(30, 10), Grey(36'005'150 % 256));
  EXPECT_EQ(Pixel(31, 100), kWhite);
  EXPECT_EQ(labels.next, "next: 10:05:00");
  EXPECT_EQ(Pixel(30, 173), kWhite);  // no hour tick for the first capture after Clear
}

TEST_F(WaterfallTest, ChirpTimeUnderTenMillisecondsStartsInThePeriodBefore) {
  w.ChirpMs = 5;
  Feed(36'000'000 - 10, 36'000'000 - 5);
  EXPECT_EQ(w.Row, -1);
  Feed(36'000'000 - 5, 36'000'000 - 4);
  EXPECT_EQ(w.Row, 1);
}

TEST_F(WaterfallTest, ColumnWidthsFollowThePeriod) {
  const struct {
    uint8_t slot;
    std::vector<int> widths;
  } cases[] = {{1, {1, 2, 1, 2}}, {2, {0, 1, 0, 1}}, {3, {3, 3, 3, 3}}};
  for (const auto& c : cases) {
    w.ClearPicture();
    w.PeriodIndex = c.slot;
    w.ChirpMs = 1000;
    const int64_t periodMs = s.Periods[c.slot] * 1000;
    std::vector<int> widths;
    for (int k = 0; k < 4; ++k) {
      Feed(36'000'000 + k * periodMs, 36'000'000 + (k + 1) * periodMs);
      widths.push_back(w.ColumnWidth);
    }
    EXPECT_EQ(widths, c.widths) << s.Periods[c.slot];
    EXPECT_EQ(w.Column, 4 * s.Periods[c.slot] / 300.0L);  // width 0 still advances
  }
}

TEST_F(WaterfallTest, FullPlotScrollsLeftAndTheNewColumnEndsAt316) {
  w.ChirpMs = 1000;
  w.Column = 286.5L;
  Feed(36'000'000, 36'300'000);  // column 286
  EXPECT_EQ(Pixel(316, 170), Grey(36'000'990 % 256));
  Feed(36'300'000, 36'600'000);  // 287 + 1 > 287: one pixel left
  EXPECT_EQ(Pixel(316, 170), Grey(36'300'990 % 256));
  EXPECT_EQ(Pixel(315, 170), Grey(36'000'990 % 256));
  EXPECT_EQ(Pixel(317, 170), kWhite);
  EXPECT_EQ(w.Column, 287.5L);
  EXPECT_EQ(Pixel(29, 171), kBlack);  // the frame stays
}

TEST_F(WaterfallTest, HourTicksAndLabels) {
  w.ChirpMs = 1000;
  w.Column = 40;
  const struct {
    long double ppsTime;
    const char* tick;  // none, short or long
  } hours[] = {{20 * 3600, "none"}, {21 * 3600, "long"}, {22 * 3600, "short"}, {24 * 3600, "long"}};
  int64_t t = 0;
  for (const auto& h : hours) {
    s.PpsTime = h.ppsTime;
    Feed(t, t + 300'000);
    t += 300'000;
    const int x = static_cast<int>(w.Column) - 1 + 30;
    const std::string tick = h.tick;
    EXPECT_EQ(Pixel(x, 172), tick == "none" ? kWhite : kBlack) << tick;
    EXPECT_EQ(Pixel(x, 175), tick == "long" ? kBlack : kWhite) << tick;
    int ink = 0;  // the label below a long tick: "21", then "0"
    for (int y = 176; y < 190; ++y) {
      for (int dx = -6; dx <= 6; ++dx) ink += Pixel(x + dx, y) == kBlack;
    }
    EXPECT_EQ(ink > 0, tick == "long") << tick;
    w.Column += 20;  // the next tick well clear of this label
  }
  EXPECT_EQ(w.LastHour, 24);
}

TEST_F(WaterfallTest, NoLabelWhereHalfItsWidthIsNotLeftOfTheColumn) {
  w.ChirpMs = 1000;
  s.PpsTime = 20 * 3600;
  Feed(0, 300'000);  // column 0, hour 20: no tick
  s.PpsTime = 21 * 3600;
  Feed(300'000, 600'000);  // column 1: a long tick, but the label would stick out left
  EXPECT_EQ(Pixel(31, 177), kBlack);
  for (int x : {25, 26, 27, 28, 30}) EXPECT_EQ(Pixel(x, 182), kWhite) << x;
}

TEST_F(WaterfallTest, NextCaptureWrapsPastMidnight) {
  w.PeriodIndex = 3;  // 900 s
  w.ChirpMs = 1000;
  s.PpsTime = 86000;
  Feed(0, 1000);
  EXPECT_EQ(labels.next, "next: 00:08:20");
}

TEST_F(WaterfallTest, EmptyPeriodSlotBehavesAsIdle) {
  w.PeriodIndex = 4;  // holds 0
  w.ChirpMs = 1000;
  Feed(0, 10'000);
  EXPECT_EQ(w.Row, -1);
  EXPECT_EQ(w.Column, 0);
}

TEST_F(WaterfallTest, RunsOfAnyLengthAndSingleSamplesDrawTheSamePicture) {
  constexpr int64_t kFrom = 86'400'000 - 2'000'000;  // across midnight too
  constexpr int64_t kTo = 86'400'000 + 2'000'000;
  Labels otherLabels;
  auto window = [&](int index) {
    auto x = std::make_unique<Waterfall>(s, otherLabels, index);
    x->Reset();
    x->PeriodIndex = 1;
    x->ChirpMs = 449'995;  // the capture runs across the period boundary
    return x;
  };
  const auto single = window(1);
  for (int64_t t = kFrom; t < kTo; ++t) {
    single->AddSample(static_cast<uint8_t>(t % 256), static_cast<int32_t>(t % 86'400'000));
  }
  // Runs that end inside a capture, on its last row, just after it, and far from it.
  for (const size_t runLength : {1000, 1, 160, 161, 162, 997}) {
    const auto runs = window(2);
    Feed(kFrom, kTo, *runs, runLength);
    EXPECT_EQ(runs->picture(), single->picture()) << runLength;
    EXPECT_EQ(runs->Column, single->Column) << runLength;
  }
}

// A window holds the picture by reference and repaints at each notice of a change; the state
// folder keeps a copy to see whether the picture changed since.
TEST_F(WaterfallTest, ThePictureFollowsEveryNoticeAndACopyKeepsItsMoment) {
  struct Painter : WaterfallObserver {
    void WaterfallPictureChanged(int) override {
      if (held != nullptr) seen = held->pixel(30, 100);
    }
    void WaterfallNextLabel(int, const std::string&) override {}
    const QImage* held = nullptr;
    QRgb seen = 0;
  } painter;
  Waterfall x{s, painter, 0};
  x.Reset();
  painter.held = &x.picture();
  const QImage kept = x.picture();
  x.ChirpMs = 1000;
  Feed(0, 300'000, x);
  // Row 70 of the capture from 990 ms: the sample of 1060 ms.
  EXPECT_EQ(x.Pixel(30, 100), Grey(1060 % 256));
  EXPECT_EQ(painter.seen, x.Pixel(30, 100));
  EXPECT_EQ(kept.pixel(30, 100), kWhite);
  EXPECT_EQ(x.picture().dotsPerMeterX(), 3780);
}

// The replay writes its BMP files without the image library: the same bytes as it writes.
TEST_F(WaterfallTest, TheBmpFileIsTheImageLibrarysOwn) {
  w.ChirpMs = 1000;
  s.PpsTime = 21 * 3600;
  Feed(0, 3'000'000);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(w.picture().save(&buffer, "BMP"));
  EXPECT_EQ(WaterfallBmp(w), bytes.toStdString());
}

// A picture restored from a file may hold any colour: each channel lands in its own byte.
TEST_F(WaterfallTest, AColouredPictureGoesToTheBmpFileChannelByChannel) {
  QImage coloured(kWaterfallWidth, kWaterfallHeight, QImage::Format_RGB32);
  for (int y = 0; y < kWaterfallHeight; ++y) {
    for (int x = 0; x < kWaterfallWidth; ++x) {
      coloured.setPixel(x, y, qRgb(x & 0xFF, y, (x * 7 + y * 13) & 0xFF));
    }
  }
  ASSERT_TRUE(w.RestorePicture(coloured, 0, -1, ""));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(w.picture().save(&buffer, "BMP"));
  EXPECT_EQ(WaterfallBmp(w), bytes.toStdString());
}

TEST(WaterfallHubTest, TheTimeBaseFeedsAllEightWindows) {
  testing::HubFixture hub;
  for (int i = 0; i < kWaterfalls; ++i) hub.receiver.waterfall(i).Reset();
  hub.receiver.waterfall(3).ChirpMs = 100;  // 0.1 s into each 300 s period
  hub.Feed(testing::Nmea(80, 36000));
  hub.Feed(testing::Pps(0, 0, 200));
  // The raw stream runs 31 ms behind: sample 121 after the PPS is 90 ms into the period.
  hub.Feed(std::vector<uint8_t>(200, 0x40));
  EXPECT_EQ(hub.receiver.waterfall(3).Row, 200 - 121);
  hub.Feed(std::vector<uint8_t>(100, 0x40));
  const Waterfall& w = hub.receiver.waterfall(3);
  EXPECT_EQ(w.Column, 1);
  EXPECT_EQ(w.picture().pixel(30, 100), qRgb(0xBF, 0xBF, 0xBF));
  EXPECT_EQ(hub.view.Last("nextlabel3"), "next: 10:05:00");
  EXPECT_EQ(hub.receiver.waterfall(2).Row, -1);
}

}  // namespace
}  // namespace zelvoran
