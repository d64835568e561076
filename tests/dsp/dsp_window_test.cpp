// The main window on the software board, offscreen: a recording played through the device
// "dsp" shows the time, the PPS status, the log lines and the statistics table.
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>

#include "dsp/two_sounders.h"
#include "link/cld_writer.h"
#include "support/scripted_dialogs.h"
#include "windows/log_window.h"
#include "windows/main_window.h"
#include "windows/port_devices.h"
#include "windows/stat_window.h"

using namespace zelvoran;

class DspWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void showsTheRecordingsTimePpsLogAndTable() {
    testing::TempDir dir;
    std::string error;
    const std::string recording = dsp::testing::WriteTwoSounders(dir, error);
    QVERIFY2(!recording.empty(), error.c_str());
    testing::WriteFile(dir.File("zelvoran.ini"),
                       "[zelvoran]\ncomport=COM1\n[ports]\nCOM1=dsp,input=" + recording +
                           ",start=12:01:00,speed=100\n");
    SerialPorts ports{MakeDeviceOpener(dir.File("zelvoran.ini"))};
    QtMessagePump pump;
    testing::RecordingBoxes boxes;
    testing::ScriptedDialogs dialogs;
    auto form = std::make_unique<TForm1>(ports, pump, boxes, dialogs, PortablePaths(dir.Dir()));
    form->FinishStart();
    QCOMPARE(boxes.shown, std::vector<std::string>{});
    Receiver& r = form->receiver();
    TStatWin statWin(r.stats(), dialogs, boxes, {}, r.naming());
    TLogBox logBox(r.log(), dialogs, boxes);
    form->AttachWindows(&statWin, &logBox, nullptr);

    const QRegularExpression hms(QStringLiteral("^12:0\\d:\\d\\d$"));
    QTRY_VERIFY_WITH_TIMEOUT(hms.match(form->TimeEdit->text()).hasMatch(), 20000);
    QVERIFY(form->Label1->text().startsWith(QStringLiteral("PPS level=")));
    QVERIFY(form->Label1->text() != QStringLiteral("PPS level=0%"));
    QVERIFY(form->Label2->text().startsWith(QStringLiteral("PPS timing=")));

    QTRY_COMPARE_WITH_TIMEOUT(logBox.ChpLog->toPlainText().count('\n') + 1,
                              dsp::testing::kTwoSoundersLines, 60000);
    const QStringList lines = logBox.ChpLog->toPlainText().split('\n');
    QVERIFY(lines[0].startsWith(QStringLiteral("12:01:12  ")));
    QVERIFY(lines[1].startsWith(QStringLiteral("12:03:41  ")));
    QVERIFY(lines[2].startsWith(QStringLiteral("12:06:12  ")));
    QCOMPARE(logBox.windowTitle(), QStringLiteral("Chirp Detect Log [3]"));
    QCOMPARE(statWin.StatGrid->item(0, 0)->text(), QStringLiteral("300"));
    // The recording's end is said in the window, and its silence is no missing board.
    QTRY_COMPARE_WITH_TIMEOUT(form->statusBar()->currentMessage(),
                              QStringLiteral("COM1: recording ended"), 60000);
    QTRY_COMPARE_WITH_TIMEOUT(form->TimeEdit->text(), QStringLiteral(" ENDED"), 10000);
    form->AttachWindows(nullptr, nullptr, nullptr);
  }

  // The download at start-up goes through the device's boot code; the stream follows it.
  void bootsAtStartThenStreams() {
    testing::TempDir dir;
    std::string error;
    const std::string recording = dsp::testing::WriteTwoSounders(dir, error);
    QVERIFY2(!recording.empty(), error.c_str());
    testing::WriteFile(dir.File("zelvoran.ini"),
                       "[zelvoran]\ncomport=COM1\nqtmboot=TRUE\n[ports]\nCOM1=dsp,input=" +
                           recording + ",start=12:01:00,speed=10\n");
    const std::vector<uint8_t> cld = WriteCld(StandInProgram());
    testing::WriteFile(dir.File("zelvoran.cld"), std::string(cld.begin(), cld.end()));
    SerialPorts ports{MakeDeviceOpener(dir.File("zelvoran.ini"))};
    QtMessagePump pump;
    testing::RecordingBoxes boxes;
    testing::ScriptedDialogs dialogs;
    auto form = std::make_unique<TForm1>(ports, pump, boxes, dialogs, PortablePaths(dir.Dir()));
    form->FinishStart();
    QCOMPARE(boxes.shown, std::vector<std::string>{});
    QCOMPARE(form->receiver().state().CommDcb.BaudRate, 19200u);
    const QRegularExpression hms(QStringLiteral("^12:0\\d:\\d\\d$"));
    QTRY_VERIFY_WITH_TIMEOUT(hms.match(form->TimeEdit->text()).hasMatch(), 20000);
  }
};

QTEST_MAIN(DspWindowTest)
#include "dsp_window_test.moc"
