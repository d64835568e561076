// Each pixel row shows the strongest of the delay bins it covers, so a trace one bin thick
// survives a picture smaller than the ionogram. The colours run from dark (the noise) through
// blue and green to yellow and white (30 dB over it and more).
#include "sdr/ionogram_picture.h"

#include <QFile>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

namespace zelvoran::sdr {
namespace {

constexpr int kWidth = 1000, kHeight = 700;
constexpr int kLeft = 70, kRight = 150, kTop = 50, kBottom = 50;
constexpr int kBarWidth = 18, kBarGap = 70;  // the colour bar, right of the range axis
constexpr double kFloorDb = 0, kTopDb = 30;
constexpr double kKmPerMs = 299.792458;  // light in a millisecond: the echo's one-way path
constexpr QRgb kInk = 0xFF000000;

QRgb ColourOf(double db) {
  struct Stop {
    double at;
    int r, g, b;
  };
  static constexpr std::array<Stop, 6> kStops{{{0.0, 8, 8, 32},
                                               {0.25, 32, 48, 160},
                                               {0.5, 20, 160, 150},
                                               {0.7, 120, 210, 60},
                                               {0.88, 250, 220, 40},
                                               {1.0, 255, 255, 255}}};
  const double x = std::clamp((db - kFloorDb) / (kTopDb - kFloorDb), 0.0, 1.0);
  size_t i = 1;
  while (i + 1 < kStops.size() && kStops[i].at < x) ++i;
  const Stop& a = kStops[i - 1];
  const Stop& b = kStops[i];
  const double t = (x - a.at) / (b.at - a.at);
  const auto mix = [t](int u, int v) { return static_cast<int>(std::lround(u + t * (v - u))); };
  return qRgb(mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b));
}

// A tick step of 1, 2 or 5 times a power of ten giving about `wanted` ticks over `span`.
double TickStep(double span, int wanted) {
  const double raw = span / wanted;
  const double power = std::pow(10, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= raw) return m * power;
  }
  return 10 * power;
}

QImage Plot(const Ionogram& g, int width, int height) {
  QImage plot(width, height, QImage::Format_RGB32);
  const size_t delays = g.delayS.size();
  const size_t frequencies = g.frequencyHz.size();
  for (int y = 0; y < height; ++y) {
    // Row 0 is the top: the longest delays.
    const size_t from = delays * static_cast<size_t>(height - 1 - y) / static_cast<size_t>(height);
    const size_t to =
        std::max(from + 1, delays * static_cast<size_t>(height - y) / static_cast<size_t>(height));
    auto* line = reinterpret_cast<QRgb*>(plot.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const size_t f = frequencies * static_cast<size_t>(x) / static_cast<size_t>(width);
      float strongest = -1e9f;
      for (size_t d = from; d < to && d < delays; ++d) strongest = std::max(strongest, g.At(f, d));
      line[x] = ColourOf(strongest);
    }
  }
  return plot;
}

QString Title(const IonogramHeader& h) {
  const QString when = QString::fromStdString(IsoTimeText(h.utcStart, 0));
  const QString date = when.left(10), time = when.mid(11, 8);
  const QString sounder =
      h.sounder.empty() ? QStringLiteral("Sounder") : QString::fromStdString(h.sounder);
  return QStringLiteral("%1 — %2 %3 UTC — period %4 s, chirp %5 s, %6 kHz/s, %7 timing")
      .arg(sounder, date, time)
      .arg(h.periodS, 0, 'g', 10)
      .arg(h.chirpTimeS, 0, 'f', 6)
      .arg(h.rateHzPerS / 1e3, 0, 'g', 6)
      .arg(QString::fromLatin1(TimingName(h.timing)));
}

void DrawFrequencyAxis(QPainter& p, const Ionogram& g, const QRect& area) {
  const double half = (g.frequencyHz.size() > 1 ? g.frequencyHz[1] - g.frequencyHz[0] : 50e3) / 2;
  const double low = (g.frequencyHz.front() - half) / 1e6;
  const double high = (g.frequencyHz.back() + half) / 1e6;
  const double step = TickStep(high - low, 8);
  for (double mhz = std::ceil(low / step) * step; mhz <= high + 1e-9; mhz += step) {
    const int x =
        area.left() + static_cast<int>(std::lround((mhz - low) / (high - low) * area.width()));
    p.drawLine(x, area.bottom(), x, area.bottom() + 5);
    p.drawText(QRect(x - 40, area.bottom() + 7, 80, 16), Qt::AlignHCenter | Qt::AlignTop,
               QString::number(mhz, 'f', step < 0.1 ? 2 : 1));
  }
  p.drawText(QRect(area.left(), area.bottom() + 26, area.width(), 18), Qt::AlignHCenter,
             QStringLiteral("Frequency (MHz)"));
}

void DrawDelayAxes(QPainter& p, const Ionogram& g, const QRect& area) {
  const double topMs = (g.delayS.back() + (g.delayS.size() > 1 ? g.delayS[1] : 0)) * 1e3;
  const auto yOf = [&](double ms) {
    return area.bottom() - static_cast<int>(std::lround(ms / topMs * area.height()));
  };
  const double msStep = TickStep(topMs, 10);
  for (double ms = 0; ms <= topMs + 1e-9; ms += msStep) {
    const int y = yOf(ms);
    p.drawLine(area.left() - 5, y, area.left(), y);
    p.drawText(QRect(0, y - 8, area.left() - 8, 16), Qt::AlignRight | Qt::AlignVCenter,
               QString::number(ms, 'g', 4));
  }
  const double kmStep = TickStep(topMs * kKmPerMs, 10);
  for (double km = 0; km <= topMs * kKmPerMs + 1e-6; km += kmStep) {
    const int y = yOf(km / kKmPerMs);
    p.drawLine(area.right(), y, area.right() + 5, y);
    p.drawText(QRect(area.right() + 8, y - 8, 60, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QString::number(km, 'f', 0));
  }
  p.save();
  p.translate(14, area.center().y());
  p.rotate(-90);
  p.drawText(QRect(-150, -8, 300, 16), Qt::AlignCenter, QStringLiteral("Group delay (ms)"));
  p.restore();
  p.save();
  p.translate(area.right() + 62, area.center().y());
  p.rotate(90);
  p.drawText(QRect(-150, -8, 300, 16), Qt::AlignCenter, QStringLiteral("One-way range (km)"));
  p.restore();
}

void DrawColourBar(QPainter& p, const QRect& area) {
  const QRect bar(area.right() + kBarGap, area.top(), kBarWidth, area.height());
  for (int y = 0; y < bar.height(); ++y) {
    const double db = kFloorDb + (kTopDb - kFloorDb) * (bar.height() - 1 - y) / (bar.height() - 1);
    p.setPen(QColor::fromRgb(ColourOf(db)));
    p.drawLine(bar.left(), bar.top() + y, bar.right(), bar.top() + y);
  }
  p.setPen(QColor::fromRgb(kInk));
  p.drawRect(bar);
  for (double db = kFloorDb; db <= kTopDb; db += 10) {
    const int y =
        bar.bottom() -
        static_cast<int>(std::lround((db - kFloorDb) / (kTopDb - kFloorDb) * bar.height()));
    p.drawLine(bar.right(), y, bar.right() + 4, y);
    p.drawText(QRect(bar.right() + 6, y - 8, 40, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QString::number(db, 'f', 0));
  }
  p.drawText(QRect(bar.left() - 20, bar.top() - 20, 60, 16), Qt::AlignCenter, QStringLiteral("dB"));
}

}  // namespace

QRect IonogramPlotArea() {
  return QRect(kLeft, kTop, kWidth - kLeft - kRight, kHeight - kTop - kBottom);
}

QImage DrawIonogram(const Ionogram& g, const IonogramHeader& h) {
  QImage image(kWidth, kHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  if (g.empty()) return image;
  const QRect area = IonogramPlotArea();
  QPainter p(&image);
  p.drawImage(area.topLeft(), Plot(g, area.width(), area.height()));
  p.setPen(QColor::fromRgb(kInk));
  p.drawRect(area.adjusted(0, 0, -1, -1));
  p.drawText(QRect(0, 8, kWidth, 24), Qt::AlignCenter, Title(h));
  DrawFrequencyAxis(p, g, area);
  DrawDelayAxes(p, g, area);
  DrawColourBar(p, area);
  return image;
}

bool WriteIonogramPicture(const std::string& path, const Ionogram& ionogram,
                          const IonogramHeader& header, std::string& error) {
  const QString target = QString::fromStdString(path);
  const QString partial = target + QStringLiteral(".partial");
  QFile::remove(partial);
  QImage picture = ionogram.empty() ? QImage() : DrawIonogram(ionogram, header);
  // The attributes of the HDF5 file beside it, for a reader that wants no more than the picture.
  picture.setText(QStringLiteral("sounder"), QString::fromStdString(header.sounder));
  picture.setText(QStringLiteral("utc_start"),
                  QString::fromStdString(IsoTimeText(header.utcStart, 6)));
  picture.setText(QStringLiteral("timing"), QString::fromUtf8(TimingName(header.timing)));
  if (picture.isNull() || !picture.save(partial, "PNG")) {
    QFile::remove(partial);
    error = "cannot write the ionogram picture " + path;
    return false;
  }
  QFile::remove(target);
  if (!QFile::rename(partial, target)) {
    QFile::remove(partial);
    error = "cannot write the ionogram picture " + path;
    return false;
  }
  return true;
}

}  // namespace zelvoran::sdr
