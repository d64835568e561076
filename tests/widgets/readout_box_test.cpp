// The readout box looks as the read-only line edit it stands for, and repaints only when its
// text changes; a readout of digits is put together glyph by glyph where a layout puts them.
#include "widgets/readout_box.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTextLayout>

#include "widgets/readout_glyphs.h"

using namespace zelvoran;

namespace {

// The smallest rectangle inside the frame holding the pixels that are not the base colour.
QRect InkOf(const QImage& image) {
  const QRgb base = QApplication::palette().color(QPalette::Base).rgb();
  QRect ink;
  for (int y = 3; y < image.height() - 3; ++y) {
    for (int x = 3; x < image.width() - 3; ++x) {
      if (image.pixel(x, y) != base) ink |= QRect(x, y, 1, 1);
    }
  }
  return ink;
}

QImage Shot(QWidget& widget) {
  return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class PaintCounter : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

}  // namespace

class ReadoutBoxTest : public QObject {
  Q_OBJECT

 private slots:
  // Frame, base and the text's place are the line edit's, for each text and font: the font
  // set after the text (the box lays its text out again), or between texts of digits (the
  // digits' glyphs are those of the font set, not of the one shown before).
  void looksAsAReadOnlyLineEdit() {
    QFont plain = QApplication::font();
    plain.setPixelSize(13);
    QFont bold = plain;
    bold.setBold(true);
    for (const bool textLast : {false, true}) {
      for (const QFont& font : {plain, bold}) {
        // Too long for the box, "NO NMEA" in bold shows its end, as the line edit did.
        for (const char* text : {"23:59:59", " NO EVM", "00.00", "NO NMEA"}) {
          QLineEdit edit(QString::fromUtf8(text));
          edit.setReadOnly(true);
          edit.setFont(font);
          edit.resize(73, 24);
          ReadoutBox box(textLast ? QStringLiteral("0") : QString::fromUtf8(text));
          if (textLast) box.setText(QStringLiteral("1"));  // digits, in the application's font
          box.setFont(font);
          if (textLast) box.setText(QString::fromUtf8(text));
          box.resize(73, 24);
          const QImage expected = Shot(edit);
          const QImage got = Shot(box);
          const QRect inkExpected = InkOf(expected);
          const QRect inkGot = InkOf(got);
          QVERIFY2(!inkGot.isEmpty(), text);
          // The same glyphs, placed by the same rules; anti-aliasing may differ by a pixel.
          QVERIFY2(std::abs(inkGot.left() - inkExpected.left()) <= 1, text);
          QVERIFY2(std::abs(inkGot.right() - inkExpected.right()) <= 1, text);
          QVERIFY2(std::abs(inkGot.top() - inkExpected.top()) <= 1, text);
          QVERIFY2(std::abs(inkGot.bottom() - inkExpected.bottom()) <= 1, text);
          // Outside the text, every pixel is the line edit's: the frame, its corners, the base.
          const QRect textArea = inkExpected.united(inkGot).adjusted(-2, -2, 2, 2);
          for (int y = 0; y < expected.height(); ++y) {
            for (int x = 0; x < expected.width(); ++x) {
              if (textArea.contains(x, y)) continue;
              QVERIFY2(expected.pixel(x, y) == got.pixel(x, y),
                       qPrintable(QStringLiteral("%1 at %2,%3").arg(text).arg(x).arg(y)));
            }
          }
        }
      }
    }
  }

  void digitsArePutTogetherWhereALayoutPutsThem() {
    QFont font = QApplication::font();
    font.setPixelSize(13);
    for (const bool bold : {false, true}) {
      font.setBold(bold);
      const ReadoutGlyphs glyphs(font);
      for (const char* text : {"23:59:59", "-12.50", "00:00:00", "1 + 1"}) {
        const auto composed = glyphs.Compose(QString::fromUtf8(text));
        QVERIFY2(composed.has_value(), text);
        QTextLayout layout(QString::fromUtf8(text), font);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        QList<QPointF> places;
        for (const QGlyphRun& run : layout.glyphRuns()) places += run.positions();
        const QList<QPointF> got = composed->run.positions();
        QCOMPARE(got.size(), places.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
          QVERIFY2(std::abs(got[i].x() - places[i].x()) < 1.0 / 64, text);
        }
        QVERIFY(std::abs(composed->width - line.naturalTextWidth()) < 1.0 / 64);
        QCOMPARE(glyphs.ascent(), line.ascent());
      }
      // Letters may kern: they are laid out whole.
      QVERIFY(!glyphs.Compose(QStringLiteral(" NO EVM")).has_value());
    }
  }

  void repaintsOnlyWhenItsTextChanges() {
    ReadoutBox box(QStringLiteral("12:00:00"));
    box.resize(73, 24);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QImage before = Shot(box);
    PaintCounter counter;
    box.installEventFilter(&counter);
    QTest::qWait(50);
    counter.paints = 0;
    box.setText(QStringLiteral("12:00:00"));
    QTest::qWait(100);
    QCOMPARE(counter.paints, 0);
    box.setText(QStringLiteral("12:00:01"));
    QTRY_VERIFY(counter.paints > 0);
    QCOMPARE(box.text(), QStringLiteral("12:00:01"));
    QVERIFY(Shot(box) != before);
    box.setText(QStringLiteral("12:00:00"));
    QCOMPARE(Shot(box), before);
  }
};

QTEST_MAIN(ReadoutBoxTest)
#include "readout_box_test.moc"
