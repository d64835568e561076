// The setup and calibration dialogs, offscreen, run from the main window's menus.
#include "windows/setup_dialog.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "windows/calibration_dialog.h"
#include "windows/main_window.h"
#include "windows/port_devices.h"

using namespace zelvoran;

namespace {

struct Program {
  explicit Program(const std::string& settings) {
    testing::WriteFile(dir.File("zelvoran.ini"), settings);
    form = std::make_unique<TForm1>(ports, pump, boxes, dialogs, PortablePaths(dir.Dir()));
    form->FinishStart();
    calDlg = std::make_unique<TCalDlg>(form->receiver().state());
    form->AttachDialogs(&setup, calDlg.get());
  }
  ~Program() { form->AttachDialogs(nullptr, nullptr); }
  testing::TempDir dir;
  SerialPorts ports{MakeDeviceOpener(dir.File("zelvoran.ini"))};
  QtMessagePump pump;
  testing::RecordingBoxes boxes;
  testing::ScriptedDialogs dialogs;
  TSetupDlg setup{[](const std::string& com) { return "device of " + com; }, nullptr,
                  [] {
                    return std::vector<DeviceChoice>{{"/dev/ttyUSB7", "/dev/ttyUSB7"},
                                                     {"sim", "Board stand-in (sim)"}};
                  }};
  std::unique_ptr<TForm1> form;
  std::unique_ptr<TCalDlg> calDlg;
  TCalDlg& cal() { return *calDlg; }
};

QColor TextColour(QLineEdit* edit) {
  return edit->palette().color(QPalette::Text);
}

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

  // OK with a value it would not take says why beside the values and stays open on that box.
  void setupOkSaysWhyAValueIsRefused() {
    Program p("[zelvoran]\ncomport=COM0\n");
    QTimer::singleShot(0, [&] {
      p.setup.Threshedit->setText(QStringLiteral("30"));
      p.setup.NMEAedit->setText(QStringLiteral("3"));
      QTest::mouseClick(p.setup.OKbtn, Qt::LeftButton);
      QVERIFY(p.setup.isVisible());
      QVERIFY(p.setup.RefusalLbl->text().startsWith(
          QStringLiteral("Detect Threshold dB: \"30\" is out of range. The threshold is above 8 "
                         "and below 24 dB")));
      QCOMPARE(p.setup.focusWidget(), p.setup.Threshedit);
      p.setup.Threshedit->setText(QStringLiteral("12.5"));
      QTest::mouseClick(p.setup.OKbtn, Qt::LeftButton);
      QVERIFY(p.setup.RefusalLbl->text().startsWith(QStringLiteral(
          "NMEA time offset secs: \"3\" is out of range. The offset is above -3 and below 3")));
      QCOMPARE(p.setup.focusWidget(), p.setup.NMEAedit);
      p.setup.NMEAedit->setText(QStringLiteral("2.6"));
      p.setup.PositionEdit->setText(QStringLiteral("London"));
      QTest::mouseClick(p.setup.OKbtn, Qt::LeftButton);
      QVERIFY(p.setup.RefusalLbl->text().startsWith(
          QStringLiteral("Station position: \"London\" is neither a locator")));
      QCOMPARE(p.setup.focusWidget(), p.setup.PositionEdit);
      p.setup.PositionEdit->setText(QStringLiteral("IO83ko"));
      QTest::mouseClick(p.setup.OKbtn, Qt::LeftButton);
    });
    p.form->Setup1Click();
    QCOMPARE(p.form->receiver().state().Threshold, 12.5L);
    QCOMPARE(p.form->receiver().state().NmeaOffset, int16_t{3});
    QCOMPARE(p.form->receiver().state().StationPosition, std::string("IO83ko"));
    QTimer::singleShot(0, [&] {
      QCOMPARE(p.setup.RefusalLbl->text(), QString());  // each opening starts afresh
      p.setup.done(2);
    });
    p.form->Setup1Click();
  }

  // Each COM name keeps its own device while the dialog is open; OK writes the changed ones
  // and reopens the port whose device changed.
  void setupChoosesTheDeviceOfEachComName() {
    Program p("[zelvoran]\ncomport=COM1\n[ports]\nCOM1=/dev/zelvoran-none\n");
    QVERIFY(p.form->receiver().state().CommId < 0);
    p.boxes.shown.clear();
    QTimer::singleShot(0, [&] {
      QCOMPARE(p.setup.DeviceLbl->text(), QStringLiteral("Device for COM1"));
      QCOMPARE(p.setup.DeviceEdit->text(), QStringLiteral("device of COM1"));
      QCOMPARE(p.setup.DeviceCombo->count(), 2);
      const int sim = p.setup.DeviceCombo->findText(QStringLiteral("Board stand-in (sim)"));
      p.setup.DeviceCombo->setCurrentIndex(sim);
      emit p.setup.DeviceCombo->activated(sim);
      QCOMPARE(p.setup.DeviceEdit->text(), QStringLiteral("sim"));
      p.setup.ComItems[1]->click();
      QCOMPARE(p.setup.DeviceLbl->text(), QStringLiteral("Device for COM2"));
      QCOMPARE(p.setup.DeviceEdit->text(), QStringLiteral("device of COM2"));
      p.setup.DeviceEdit->clear();
      QTest::keyClicks(p.setup.DeviceEdit, QStringLiteral("/dev/typed"));
      p.setup.ComItems[0]->click();
      QCOMPARE(p.setup.DeviceEdit->text(), QStringLiteral("sim"));
      p.setup.done(1);
    });
    p.form->Setup1Click();
    const std::string settings = testing::ReadFile(p.dir.File("zelvoran.ini"));
    QVERIFY(settings.find("[ports]\nCOM1=sim\nCOM2=/dev/typed\n") != std::string::npos);
    QCOMPARE(p.form->receiver().state().ComPortName, std::string("COM1"));
    QVERIFY(p.form->receiver().state().CommId >= 0);  // reopened on the stand-in
    QVERIFY(p.boxes.shown.empty());
  }

  // An entry with options shows under its kind, and choosing that kind again keeps them.
  void theDevicePickerKeepsAnEntrysOptions() {
    const struct {
      const char* current;
      const char* picked;
      const char* after;
    } picks[] = {
        {"dsp,input=night.wav,start=2026-12-24T00:00:00,speed=20", "dsp",
         "dsp,input=night.wav,start=2026-12-24T00:00:00,speed=20"},
        {"sim,speed=60", "sim", "sim,speed=60"},
        {"sim,speed=60", "dsp", "dsp"},
        {"/dev/ttyUSB0", "sim", "sim"},
        {"/dev/ttyUSB0", "/dev/ttyUSB0", "/dev/ttyUSB0"},
    };
    for (const auto& p : picks) QCOMPARE(PickDevice(p.current, p.picked), std::string(p.after));

    const std::string entry = "dsp,input=/nonexistent/night.wav,speed=20";
    TSetupDlg setup{[&](const std::string& com) { return com == "COM1" ? entry : com; }, nullptr,
                    [] {
                      return std::vector<DeviceChoice>{{"sim", "Board stand-in (sim)"},
                                                       {"dsp", "Software board (dsp)"}};
                    }};
    SetupValues values;
    values.port = 0;
    setup.Fill(values);
    QCOMPARE(setup.DeviceCombo->currentText(), QStringLiteral("Software board (dsp)"));
    QCOMPARE(setup.DeviceEdit->text().toStdString(), entry);
    emit setup.DeviceCombo->activated(setup.DeviceCombo->findData(QStringLiteral("dsp")));
    QCOMPARE(setup.Devices()[0], entry);
    QVERIFY(!setup.Values().deviceChanged);
    QTest::keyClick(setup.DeviceEdit, Qt::Key_End);
    QTest::keyClicks(setup.DeviceEdit, QStringLiteral(",gpsd=localhost"));  // and edited
    QCOMPARE(setup.Devices()[0], entry + ",gpsd=localhost");
  }

  void devicesAreListedByIdFirstThenByKind() {
    testing::TempDir dev;
    std::filesystem::create_directories(dev.File("serial/by-id"));
    for (const char* name : {"ttyUSB1", "ttyUSB0", "ttyACM0", "ttyS10", "ttyS2", "ttyS3", "tty0"}) {
      testing::WriteFile(dev.File(name), "");
    }
    std::filesystem::create_symlink(
        "../../ttyUSB0", dev.File("serial/by-id/usb-FTDI_FT232R_USB_UART_A9XYZ-if00-port0"));
    const auto answers = [](const std::string& path) {
      return path.find("ttyS3") == std::string::npos;
    };
    const auto choices = ListDevices(dev.Dir(), answers);
    std::vector<std::string> got;
    for (const DeviceChoice& c : choices) got.push_back(c.label + "=" + c.device);
    const std::string d = dev.File("");
    const std::vector<std::string> expected = {
        "FTDI FT232R USB UART A9XYZ (ttyUSB0)=" + d +
            "serial/by-id/usb-FTDI_FT232R_USB_UART_A9XYZ-if00-port0",
        d + "ttyUSB0=" + d + "ttyUSB0",
        d + "ttyUSB1=" + d + "ttyUSB1",
        d + "ttyACM0=" + d + "ttyACM0",
        d + "ttyS2=" + d + "ttyS2",
        d + "ttyS10=" + d + "ttyS10",
        "Board stand-in (sim)=sim",
        "Software board (dsp)=dsp",
        "SDR (sdr)=sdr"};
    QCOMPARE(got, expected);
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
    QCOMPARE(p.boxes.shown.size(), size_t{1});
    QVERIFY(p.boxes.shown[0].rfind("error: Unable to open COM port\nNo port is chosen", 0) == 0);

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
      p.cal().OfsEdit->clear();
      QTest::keyClicks(p.cal().OfsEdit, QStringLiteral("-0.0125"));
      QCOMPARE(s.RxDelay, 0.0L);  // typed, not yet taken
      QTest::keyClick(p.cal().OfsEdit, Qt::Key_Return);
      QVERIFY(p.cal().isVisible());  // Enter takes the delay and leaves the dialog open
      QCOMPARE(s.RxDelay, -0.0125L);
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

  // From the keyboard: the delay box has the focus, the arrow keys step it, Enter takes a
  // typed delay within the range and says why it refuses one outside it.
  void calibrationFromTheKeyboard() {
    Program p("[zelvoran]\nrxdelay=0.012000\n");
    ReceiverState& s = p.form->receiver().state();
    p.form->receiver().stats().AddStat("10:00", "10:05", 300, 12.357L);
    QTimer::singleShot(0, [&] {
      QCOMPARE(p.cal().focusWidget(), p.cal().OfsEdit);
      QTest::keyClick(p.cal().OfsEdit, Qt::Key_Up);
      QTest::keyClick(p.cal().OfsEdit, Qt::Key_Up);
      QTest::keyClick(p.cal().OfsEdit, Qt::Key_Down);
      QCOMPARE(p.cal().OfsEdit->text(), QStringLiteral("0.012001"));
      QCOMPARE(s.RxDelay, 0.012001L);
      for (const char* bad : {"0.5", "abc"}) {
        p.cal().OfsEdit->selectAll();
        QTest::keyClicks(p.cal().OfsEdit, QString::fromLatin1(bad));
        QTest::keyClick(p.cal().OfsEdit, Qt::Key_Return);
        QCOMPARE(s.RxDelay, 0.012001L);
        QCOMPARE(p.cal().OfsEdit->text(), QStringLiteral("0.012001"));
        QCOMPARE(TextColour(p.cal().OfsEdit), QColor(Qt::black));
        QVERIFY(p.cal().RefusalLbl->text().startsWith(QStringLiteral("\"") + bad));
        QVERIFY(p.cal().RefusalLbl->text().contains(QStringLiteral("from -0.1 to 0.1 seconds")));
      }
      p.form->ShowDetectionTime(36000 + 12.357L);  // no dial frequency: the chirp time itself
      QCOMPARE(p.cal().SounderLbl->text(), QStringLiteral("from 300:12.357"));
      p.cal().OfsEdit->selectAll();
      QTest::keyClicks(p.cal().OfsEdit, QStringLiteral("0.02"));
      QTest::mouseClick(p.cal().OKBtn, Qt::LeftButton);  // OK takes what is typed
    });
    p.form->Calibrate1Click();
    QCOMPARE(s.RxDelay, 0.02L);
  }
};

QTEST_MAIN(DialogsTest)
#include "setup_dialog_test.moc"
