// Text cursors at rest: the blinking, and the repaints it costs, stop after a while without
// input and start again at a key.
#include "widgets/cursor_blink_rest.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

using namespace zelvoran;

namespace {

class CountedEdit : public QLineEdit {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent* event) override {
    ++paints;
    QLineEdit::paintEvent(event);
  }
};

// Paints of `edit` over `ms`.
int PaintsOver(CountedEdit& edit, int ms) {
  const int before = edit.paints;
  QTest::qWait(ms);
  return edit.paints - before;
}

}  // namespace

class CursorBlinkRestTest : public QObject {
  Q_OBJECT

 private slots:
  void blinkingRestsAndWakesAtAKey() {
    QApplication::setCursorFlashTime(400);
    CountedEdit edit;
    edit.show();
    edit.activateWindow();
    edit.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    QTRY_VERIFY(edit.hasFocus());
    {
      CursorBlinkRest rest(1000);
      QVERIFY(PaintsOver(edit, 500) >= 2);  // blinking
      QTRY_COMPARE_WITH_TIMEOUT(QApplication::cursorFlashTime(), 0, 10'000);
      QTest::qWait(300);                     // the last toggle painted
      QVERIFY(PaintsOver(edit, 1200) <= 1);  // at rest: a paint late under load at most
      QTest::keyClick(&edit, Qt::Key_A);
      QCOMPARE(QApplication::cursorFlashTime(), 400);
      QCOMPARE(edit.text(), QStringLiteral("a"));
      QVERIFY(PaintsOver(edit, 500) >= 2);  // blinking again
      QTRY_COMPARE_WITH_TIMEOUT(QApplication::cursorFlashTime(), 0, 10'000);
    }
    // Gone, it gives the platform's blinking back.
    QCOMPARE(QApplication::cursorFlashTime(), 400);
  }
};

QTEST_MAIN(CursorBlinkRestTest)
#include "cursor_blink_rest_test.moc"
