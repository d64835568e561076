// Fonts fitted to their rooms: the largest pixel size at which the texts fit, whatever was
// fitted before.
#include "widgets/fitted_font.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

using namespace zelvoran;

namespace {

int Advance(QFont font, int pixels, const QString& text) {
  font.setPixelSize(pixels);
  return QFontMetrics(font).horizontalAdvance(text);
}

}  // namespace

class FittedFontTest : public QObject {
  Q_OBJECT

 private slots:
  // Asked in an order where an answer for another room or another font would be wrong.
  void eachFitIsTheLargestThatFits() {
    QFont plain = QApplication::font();
    QFont bold = plain;
    bold.setBold(true);
    const QString text = QStringLiteral("86399.999 at 63.75 dB");
    const int wide = Advance(plain, 13, text);
    const int narrow = Advance(plain, 10, text);
    const struct {
      QFont font;
      int width;
    } cases[] = {{plain, wide}, {plain, narrow}, {bold, narrow}, {plain, wide}, {bold, narrow}};
    for (const auto& c : cases) {
      const QFont fitted = FittedFont(c.font, 13, 6, {{text, c.width}}, 0);
      QCOMPARE(fitted.bold(), c.font.bold());
      const int pixels = fitted.pixelSize();
      QVERIFY2(Advance(c.font, pixels, text) <= c.width, qPrintable(QString::number(pixels)));
      if (pixels < 13) QVERIFY(Advance(c.font, pixels + 1, text) > c.width);
    }
    QCOMPARE(FittedFont(plain, 13, 6, {{text, wide}}, 0).pixelSize(), 13);
    QVERIFY(FittedFont(bold, 13, 6, {{text, narrow}}, 0).pixelSize() <
            FittedFont(plain, 13, 6, {{text, wide}}, 0).pixelSize());
  }

  // A line height the font cannot keep to, and no room wide enough: the smallest size.
  void nothingFitsGivesTheSmallest() {
    QCOMPARE(
        FittedFont(QApplication::font(), 13, 7, {{QStringLiteral("Period"), 50}}, 1).pixelSize(),
        7);
    QCOMPARE(
        FittedFont(QApplication::font(), 13, 7, {{QStringLiteral("Period"), 1}}, 0).pixelSize(), 7);
  }
};

QTEST_MAIN(FittedFontTest)
#include "fitted_font_test.moc"
