// The ionogram's picture: a trace drawn where its frequency and delay are, the noise dark, the
// file written whole or refused.
#include "sdr/ionogram_picture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

namespace zelvoran::sdr {
namespace {

// 7.0 to 8.0 MHz in 50 kHz bins, 0 to 20 ms in 10 us; noise at 0 dB, and a trace 25 dB up at
// 2.6 ms that ends at 7.5 MHz.
Ionogram WithTrace() {
  Ionogram g;
  for (int f = 0; f < 20; ++f) g.frequencyHz.push_back(7.025e6 + 50e3 * f);
  for (int d = 0; d < 2000; ++d) g.delayS.push_back(10e-6 * d);
  for (double hz : g.frequencyHz) {
    for (double s : g.delayS) {
      g.powerDb.push_back(hz < 7.5e6 && std::abs(s - 2.6e-3) < 15e-6 ? 25.0f : 0.0f);
    }
  }
  return g;
}

IonogramHeader Header() {
  return {*ParseIsoTime("2026-03-20T14:01:21Z"), 300, 12.345678, 100e3, Timing::Pps, "Cyprus"};
}

int Brightness(QRgb c) {
  return qRed(c) + qGreen(c) + qBlue(c);
}

TEST(IonogramPicture, DrawsTheTraceAtItsFrequencyAndDelay) {
  const QImage image = DrawIonogram(WithTrace(), Header());
  const QRect area = IonogramPlotArea();
  ASSERT_TRUE(image.rect().contains(area));
  const int y = area.bottom() - static_cast<int>(2.6 / 20 * area.height());
  const auto at = [&](double mhz, int row) {
    return image.pixel(area.left() + static_cast<int>((mhz - 7.0) * area.width()), row);
  };
  EXPECT_GT(Brightness(at(7.2, y)), 3 * Brightness(at(7.2, y - 40)));
  // Past where the trace ends, and away from it, only the noise's colour.
  EXPECT_EQ(at(7.8, y), at(7.2, y - 40));
  EXPECT_EQ(at(7.8, y), at(7.3, area.top() + 5));
}

TEST(IonogramPicture, WritesAPngOrRefuses) {
  QTemporaryDir dir;
  std::string error;
  const std::string path = dir.filePath("one.png").toStdString();
  ASSERT_TRUE(WriteIonogramPicture(path, WithTrace(), Header(), error)) << error;
  QImage back(QString::fromStdString(path), "PNG");
  EXPECT_EQ(back.size(), DrawIonogram(WithTrace(), Header()).size());
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"one.png"});

  EXPECT_FALSE(WriteIonogramPicture(path, Ionogram{}, Header(), error));
  EXPECT_FALSE(
      WriteIonogramPicture(dir.filePath("no/one.png").toStdString(), WithTrace(), Header(), error));
  EXPECT_NE(error.find("no/one.png"), std::string::npos);
}

}  // namespace
}  // namespace zelvoran::sdr
