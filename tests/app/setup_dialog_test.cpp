// The setup and calibration dialogs, offscreen, run from the main window's menus.
#include "app/setup_dialog.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "app/main_window.h"
#include "app/port_devices.h"
#include "stats/calibration_dialog.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

using namespace zelvoran;

namespace {

struct Program {
  explicit Program(const std::string& settings) {
    testing::WriteFile(dir.File("zelvoran.ini"), settings);
    form = std::make_unique<TForm1>(ports, pump, boxes, dialogs, dir.Dir());
    calDlg = std::make_unique<TCalDlg>(form->receiver().state());
    form->AttachDialogs(&setup, calDlg.get());
  }
  ~Program() { form->AttachDialogs(nullptr, nullptr); }
  testing::TempDir dir;
  SerialPorts ports{MakeDeviceOpener(dir.File("zelvoran.ini"))};
  QtMessagePump pump;
  testing::RecordingBoxes boxes;
  testing::ScriptedDialogs dialogs;
  TSetupDlg setup{[](const std::string& com) { return "device of " + com; }};
  std::unique_ptr<TForm1> form;
  std::unique_ptr<TCalDlg> calDlg;
  TCalDlg& cal() { return *calDlg; }
};

}  // namespace

class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Bold, every caption whole whatever the desktop's font, and the frame around the boot
  // option and the gain drawn.
  void setupCaptionsFitAndTheGainIsFramed() {
    const QFont desktop = QApplication::font();
    QFont large = desktop;
    large.setPixelSize(20);
    QApplication::setFont(large);
    TSetupDlg setup{[](const std::string& com) { return com; }};
    QApplication::setFont(desktop);
    QVERIFY(setup.font().bold());
    for (const QLabel* label : setup.findChildren<QLabel*>()) {
      const QFontMetrics metrics(label->font());
      const QStringList words =
          label->wordWrap() ? label->text().split(QLatin1Char(' ')) : QStringList{label->text()};
      for (const QString& word : words) {
        QVERIFY2(metrics.horizontalAdvance(word) <= label->width(), qPrintable(word));
      }
    }
    QVERIFY(setup.Bevel1->frameShape() != QFrame::NoFrame);
    QCOMPARE(setup.Bevel1->geometry(), QRect(104, 8, 105, 113));
    QCOMPARE(setup.Panel1->geometry(), QRect(115, 56, 81, 57));
    QCOMPARE(setup.CGainLbl->parentWidget(), setup.Panel1);
  }

  void setupShowsTheSettingsAndAppliesOk() {
    Program p("[zelvoran]\ncomport=COM0\n[ports]\nCOM2=sim\n");
    p.boxes.shown.clear();
    QTimer::singleShot(0, [&] {
      QVERIFY(!p.setup.ComItems[0]->isChecked() && !p.setup.ComItems[1]->isChecked());
      QCOMPARE(p.setup.CGainLbl->text(), QStringLiteral("Input Gain 0dB"));
      QCOMPARE(p.setup.Threshedit->text(), QStringLiteral("15.00"));
      QCOMPARE(p.setup.ComItems[1]->toolTip(), QStringLiteral("device of COM2"));
      for (int i = 0; i < 5; ++i) p.setup.CGainSpinUpClick();
      QCOMPARE(p.setup.CGainLbl->text(), QStringLiteral("Input Gain 7.5dB"));
      p.setup.done(2);  // Cancel: nothing stored
    });
    p.form->Setup1Click();
    QCOMPARE(p.form->receiver().state().CodecGain, int16_t{0});

    QTimer::singleShot(0, [&] {
      QCOMPARE(p.setup.CGainLbl->text(), QStringLiteral("Input Gain 0dB"));  // refilled
      for (int i = 0; i < 5; ++i) p.setup.CGainSpinUpClick();
      p.setup.ComItems[1]->setChecked(true);
      p.setup.NameEdit->setText(QStringLiteral("G4XYZ"));
      p.setup.done(1);
    });
    p.form->Setup1Click();
    const ReceiverState& s = p.form->receiver().state();
    QCOMPARE(s.CodecGain, int16_t{5});
    QCOMPARE(s.ComPortName, std::string("COM2"));
    QVERIFY(s.CommId >= 0);  // the stand-in opened and the link resumed at once
    QCOMPARE(s.CommDcb.BaudRate, 19200u);
    QCOMPARE(p.form->windowTitle(), QStringLiteral("Chirp Beacons G4XYZ"));
    QVERIFY(p.boxes.shown.empty());
  }

  // With no port, OK twice fills the transmit ring; the port chosen next is read at once
  // and told the settings and the whole coefficient set, with no Reboot.
  void aPortChosenAfterAFullRingResumesTheLink() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0);
    testing::TempDir files;
    std::string comp;
    for (int i = 0; i < 16; ++i) comp += "0.5\r\n";
    testing::WriteFile(files.File("comp.txt"), comp);
    Program p("[zelvoran]\ncomport=COM0\ncompfile=" + files.File("comp.txt") +
              "\n[ports]\nCOM3=" + ptsname(master) + "\n");
    for (int i = 0; i < 2; ++i) {
      QTimer::singleShot(0, [&] { p.setup.done(1); });
      p.form->Setup1Click();
    }
    QTimer::singleShot(0, [&] {
      p.setup.ComItems[2]->setChecked(true);
      p.setup.done(1);
    });
    p.form->Setup1Click();
    QCOMPARE(p.boxes.shown, std::vector<std::string>{"error: Unable to open COM port"});

    std::vector<uint8_t> expected = {0xC0, 0x00, 0x00, 0xC0, 0x01, 0x3C, 0xC0, 0x02, 0x00};
    for (uint8_t i = 0; i < 16; ++i) {
      for (uint8_t b : {uint8_t{0xC0}, uint8_t{0x03}, i, uint8_t{0x40}, uint8_t{0}, uint8_t{0}}) {
        expected.push_back(b);
      }
    }
    std::vector<uint8_t> got;
    for (int i = 0; i < 300 && got.size() < expected.size(); ++i) {
      uint8_t buffer[256];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) got.insert(got.end(), buffer, buffer + n);
      QTest::qWait(10);
    }
    QCOMPARE(got, expected);
    const unsigned char second[] = {0xC0, 0x00, 0x28, 0x01, 0x51, 0x7F,
                                    0xC0, 0x02, 0x00, 0x10, 0x80, 0x20};
    QCOMPARE(::write(master, second, sizeof second), static_cast<ssize_t>(sizeof second));
    QTRY_COMPARE(p.form->TimeEdit->text(), QStringLiteral("23:59:59"));  // notifications on
    ::close(master);
  }

  void calibrationAdjustsTheDelay() {
    Program p("[zelvoran]\nrxdelay=0.000000\n");
    ReceiverState& s = p.form->receiver().state();
    QTimer::singleShot(0, [&] {
      QVERIFY(p.form->CalibrationShowing());
      QCOMPARE(p.cal().OfsEdit->text(), QStringLiteral("0.000000"));
      for (int i = 0; i < 3; ++i) p.cal().SpinButton1UpClick();
      QCOMPARE(p.cal().OfsEdit->text(), QStringLiteral("0.000003"));
      p.form->ShowDetectedTime(0.75L);
      QCOMPARE(p.cal().DetEdit->text(), QStringLiteral("0.750000"));
      p.cal().CancelBtnClick();
    });
    p.form->Calibrate1Click();
    QCOMPARE(s.RxDelay, 0.0L);
    QVERIFY(!p.form->CalibrationShowing());

    QTimer::singleShot(0, [&] {
      p.cal().OfsEdit->setText(QStringLiteral("-0.0125"));
      p.cal().close();  // the close box keeps the value, as OK does
    });
    p.form->Calibrate1Click();
    QCOMPARE(s.RxDelay, -0.0125L);

    QTimer::singleShot(0, [&] {
      p.cal().SpinButton1DownClick();
      QTest::keyClick(&p.cal(), Qt::Key_Escape);  // Escape presses Cancel
    });
    p.form->Calibrate1Click();
    QCOMPARE(s.RxDelay, -0.0125L);
    QCOMPARE(p.cal().DetEdit->text(), QStringLiteral("0.750000"));  // kept between openings
  }
};

QTEST_MAIN(DialogsTest)
#include "setup_dialog_test.moc"
