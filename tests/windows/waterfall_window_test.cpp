// A waterfall window and the selection dialog, offscreen.
#include "windows/waterfall_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTimer>

#include "app/receiver_state.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "windows/waterfall_select.h"

using namespace zelvoran;

namespace {

struct Forward : WaterfallObserver {
  void WaterfallPictureChanged(int) override {}
  void WaterfallNextLabel(int, const std::string& t) override {
    if (box != nullptr) box->NextLabelChanged(t);
  }
  TWfallBox* box = nullptr;
};

// The period list is read before the windows are made.
struct Periods {
  Periods() {
    s.Periods = {300, 900, 0, 0, 0, 0, 0, 0, 0, 0};
    s.PpsTime = 36000;
  }
  ReceiverState s;
};

struct Fixture : Periods {
  Fixture() { forward.box = &box; }
  Forward forward;
  Waterfall waterfall{s, forward, 0};
  // Started as the receiver starts it, before its window shows it.
  bool started = (waterfall.Reset(), true);
  testing::ScriptedDialogs dialogs;
  testing::RecordingBoxes boxes;
  TWfallBox box{waterfall, dialogs, boxes};
};

QColor TextColour(QLineEdit* edit) {
  return edit->palette().color(QPalette::Text);
}

}  // namespace

class WaterfallWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void chirpTimeEntryAndCaption() {
    Fixture f;
    QCOMPARE(f.box.windowTitle(), QStringLiteral("Waterfall Display"));
    QTest::keyClicks(f.box.WFCenEdit, "123.45");
    QCOMPARE(TextColour(f.box.WFCenEdit), QColor(Qt::red));
    QTest::keyClick(f.box.WFCenEdit, Qt::Key_Return);
    QCOMPARE(f.box.WFCenEdit->text(), QStringLiteral("123.450"));
    QCOMPARE(TextColour(f.box.WFCenEdit), QColor(Qt::black));
    QTest::keyClick(f.box.WFCenEdit, Qt::Key_Tab);  // moving on leaves nothing unapplied
    QCOMPARE(TextColour(f.box.WFCenEdit), QColor(Qt::black));
    QCOMPARE(f.box.windowTitle(), QStringLiteral("Waterfall Display 300:123.450"));
    f.box.PeriodSpinUpClick();
    QCOMPARE(f.box.PeriodEdit->text(), QStringLiteral("900"));
    QCOMPARE(f.box.windowTitle(), QStringLiteral("Waterfall Display 900:123.450"));
    f.box.PeriodSpinUpClick();  // the next slot is empty
    QCOMPARE(f.box.PeriodEdit->text(), QStringLiteral("900"));

    f.box.WFCenEdit->setText(QStringLiteral("500"));
    QTest::keyClick(f.box.WFCenEdit, Qt::Key_Enter);
    f.box.PeriodSpinDownClick();  // 300 s is not above 500 s: the chirp text turns red
    QCOMPARE(TextColour(f.box.WFCenEdit), QColor(Qt::red));
    QCOMPARE(f.box.nextlabel->text(), QString());

    f.box.WFCenEdit->clear();
    QTest::keyClick(f.box.WFCenEdit, Qt::Key_Return);
    QCOMPARE(f.box.windowTitle(), QStringLiteral("Waterfall Display"));
    QCOMPARE(f.waterfall.ChirpMs, kIdle);
    QVERIFY(f.boxes.shown.empty());
  }

  // The caption and the picture's name name the sounder at the window's period and chirp time.
  void namesItsSounder() {
    testing::TempDir dir;
    testing::WriteFile(dir.File("sounders.csv"), "name,schedule\nInskip,300:78.000\n");
    Periods p;
    Forward forward;
    Waterfall waterfall{p.s, forward, 0};
    testing::ScriptedDialogs dialogs;
    testing::RecordingBoxes boxes;
    SounderNaming naming{p.s};
    TWfallBox box{waterfall, dialogs, boxes, &naming};
    QTest::keyClicks(box.WFCenEdit, "78.012");
    QTest::keyClick(box.WFCenEdit, Qt::Key_Return);
    QCOMPARE(box.windowTitle(), QStringLiteral("Waterfall Display 300:78.012"));
    naming.catalogue().Load(dir.File("sounders.csv"), "");
    box.NamesChanged();
    QCOMPARE(box.windowTitle(), QStringLiteral("Waterfall Display 300:78.012  Inskip"));
    dialogs.files.push_back(std::nullopt);
    box.Save1Click();
    QVERIFY(dialogs.lastFileName.rfind("waterfall-300-78.012-Inskip-", 0) == 0);
    box.PeriodSpinUpClick();  // a multiple of its period
    QCOMPARE(box.windowTitle(), QStringLiteral("Waterfall Display 900:78.012  Inskip"));
    box.WFCenEdit->setText(QStringLiteral("150"));  // not at its chirp time
    QTest::keyClick(box.WFCenEdit, Qt::Key_Return);
    QCOMPARE(box.windowTitle(), QStringLiteral("Waterfall Display 900:150.000"));
  }

  // A refused chirp time says why; the box shows the chirp time in force in the normal colour.
  void aRefusedChirpTimeSaysWhy() {
    Fixture f;
    QTest::keyClicks(f.box.WFCenEdit, "12.357");
    QTest::keyClick(f.box.WFCenEdit, Qt::Key_Return);
    for (const char* bad : {"400", "abc"}) {
      f.box.WFCenEdit->clear();
      QTest::keyClicks(f.box.WFCenEdit, bad);
      QTest::keyClick(f.box.WFCenEdit, Qt::Key_Return);
      QCOMPARE(f.box.WFCenEdit->text(), QStringLiteral("12.357"));
      QCOMPARE(TextColour(f.box.WFCenEdit), QColor(Qt::black));
      QCOMPARE(f.boxes.shown.size(), size_t{1});
      QVERIFY(f.boxes.shown[0].rfind(std::string("error: Chirp time refused: \"") + bad, 0) == 0);
      QVERIFY(f.boxes.shown[0].find("up to but not including the period, 300 s") !=
              std::string::npos);
      f.boxes.shown.clear();
    }
    QCOMPARE(f.waterfall.ChirpMs, 12357);
  }

  void opensWithTheFocusOnTheChirpTime() {
    Fixture f;
    f.box.show();
    f.box.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.box));
    QCOMPARE(QApplication::focusWidget(), f.box.WFCenEdit);
  }

  void captionsAndReadoutFitWithALargeDesktopFont() {
    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPixelSize(22);
    QApplication::setFont(large);
    Fixture f;
    QApplication::setFont(desktop);
    const struct {
      QLabel* label;
      QString longest;
    } cases[] = {{f.box.Label1, QStringLiteral("Period")},
                 {f.box.ReadLbl, QStringLiteral("ChirpTime secs")},
                 {f.box.readout, QStringLiteral("86399.999 at 63.75 dB")},
                 {f.box.nextlabel, QStringLiteral("next: 23:59:59")}};
    for (const auto& c : cases) {
      QVERIFY2(QFontMetrics(c.label->font()).horizontalAdvance(c.longest) <= c.label->width(),
               qPrintable(c.longest));
    }
  }

  void readoutAndSave() {
    testing::TempDir dir;
    Fixture f;
    f.waterfall.ChirpMs = 5000;
    f.box.Image1MouseMove(100, 160);
    QCOMPARE(f.box.readout->text(), QStringLiteral("5.000 at 0 dB"));
    f.box.Image1MouseMove(5, 5);
    QCOMPARE(f.box.readout->text(), QString());

    f.dialogs.files.push_back(dir.File("picture"));  // saved under the name as typed
    f.box.Save1Click();
    QImage saved(QString::fromStdString(dir.File("picture")), "BMP");
    QCOMPARE(saved.size(), QSize(326, 190));
    QCOMPARE(saved.pixel(29, 171), qRgb(0, 0, 0));
    f.dialogs.files.push_back(std::string("/nonexistent/dir/w.bmp"));
    f.box.Save1Click();
    QCOMPARE(f.boxes.shown.size(), size_t{1});
  }

  void clearAsksFirst() {
    Fixture f;
    f.waterfall.Column = 40;   // columns drawn
    f.boxes.answers = {1, 0};  // Cancel, then Clear
    f.box.Clear1Click();
    QCOMPARE(f.waterfall.Column, 40.0L);
    f.box.Clear1Click();
    QCOMPARE(f.waterfall.Column, 0.0L);
    QCOMPARE(f.boxes.shown.size(), size_t{2});
  }

  void selectionListsChirpTimesAndEndsOnAChoice() {
    ReceiverState s;
    s.Periods = {300};
    struct : WaterfallObserver {
      void WaterfallPictureChanged(int) override {}
      void WaterfallNextLabel(int, const std::string&) override {}
    } quiet;
    std::vector<Waterfall> windows;
    for (int i = 0; i < kWaterfalls; ++i) windows.emplace_back(s, quiet, i);
    windows[1].ChirpMs = 123450;
    windows[2].ChirpMs = -5000;
    int16_t selected = -1;
    TWFselectDlg dialog([&](int i) -> const Waterfall& { return windows[static_cast<size_t>(i)]; },
                        selected);
    QTimer::singleShot(0, [&] {
      QCOMPARE(dialog.WFListBox->item(0)->text(), QStringLiteral("1  idle"));
      QCOMPARE(dialog.WFListBox->item(1)->text(), QStringLiteral("2  300:123.450"));
      QCOMPARE(dialog.WFListBox->item(2)->text(), QStringLiteral("3  300:-5.000"));
      QTest::keyClick(dialog.WFListBox, Qt::Key_Down);  // a keyboard move is a choice
    });
    QCOMPARE(dialog.exec(), 1);
    QCOMPARE(selected, int16_t{1});
  }

  // Every waterfall can be reached from the keyboard, the one selected at opening as well.
  void digitKeysChooseAWaterfallAtOnce() {
    ReceiverState s;
    s.Periods = {300};
    struct : WaterfallObserver {
      void WaterfallPictureChanged(int) override {}
      void WaterfallNextLabel(int, const std::string&) override {}
    } quiet;
    std::vector<Waterfall> windows;
    for (int i = 0; i < kWaterfalls; ++i) windows.emplace_back(s, quiet, i);
    int16_t selected = -1;
    TWFselectDlg dialog([&](int i) -> const Waterfall& { return windows[static_cast<size_t>(i)]; },
                        selected);
    const std::pair<char, int16_t> cases[] = {{'8', 7}, {'1', 0}, {'5', 4}};
    for (const auto& [digit, index] : cases) {
      QTimer::singleShot(0, [&, digit = digit] { QTest::keyClick(dialog.WFListBox, digit); });
      QCOMPARE(dialog.exec(), 1);
      QCOMPARE(selected, index);
    }
    QTimer::singleShot(0, [&] {
      QTest::keyClick(dialog.WFListBox, '9');  // no such waterfall: the dialog stays
      QVERIFY(dialog.isVisible());
      QTest::keyClick(dialog.WFListBox, Qt::Key_Escape);
    });
    QCOMPARE(dialog.exec(), 0);
  }
};

QTEST_MAIN(WaterfallWindowTest)
#include "waterfall_window_test.moc"
