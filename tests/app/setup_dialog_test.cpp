// The setup and calibration dialogs, offscreen, run from the main window's menus.
#include "app/setup_dialog.h"

#include <QCheckBox>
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
    form = std::make_unique<TForm1>(ports, pump, boxes, dialogs, PortablePaths(dir.Dir()));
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
    QVERIFY(s.CommId >= 0);  // the stand-in opened, without rate or notifications
    QCOMPARE(p.form->windowTitle(), QStringLiteral("Chirp Beacons G4XYZ"));
    QVERIFY(p.boxes.shown.empty());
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
