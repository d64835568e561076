// The main window, offscreen: start-up with and without a port, the frequency box, focus,
// menus and boxes.
#include "windows/main_window.h"

#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>

#include "app/settings.h"
#include "link/cld_writer.h"
#include "platform/contrast.h"
#include "platform/file_replace.h"
#include "platform/program_version.h"
#include "support/file_size_limit.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "widgets/qt_dialogs.h"
#include "windows/calibration_dialog.h"
#include "windows/ionogram_window.h"
#include "windows/log_window.h"
#include "windows/port_devices.h"
#include "windows/setup_dialog.h"
#include "windows/sounders_window.h"
#include "windows/stat_window.h"
#include "windows/waterfall_select.h"
#include "windows/waterfall_window.h"

using namespace zelvoran;

namespace {

// A main window over a program folder of the test's own.
struct Window {
  // The files are written before the form is made, since the form reads them from the folder as it
  // starts. An empty string means no such file, so Window w; starts from a folder with neither
  // settings nor load file.
  explicit Window(const std::string& settings = "", const std::string& loadFile = "") {
    if (!settings.empty()) testing::WriteFile(dir.File("zelvoran.ini"), settings);
    if (!loadFile.empty()) testing::WriteFile(dir.File("zelvoran.cld"), loadFile);
    form = std::make_unique<TForm1>(ports, pump, boxes, dialogs, PortablePaths(dir.Dir()));
    form->FinishStart();
  }
  // The order of the members matters. The folder comes first because the port opener takes its
  // path, and the form comes last so that it goes first: its destructor writes the settings into
  // the folder and may show a box, so the folder, ports and boxes must still be there.
  testing::TempDir dir;
  SerialPorts ports{MakeDeviceOpener(dir.File("zelvoran.ini"))};
  QtMessagePump pump;
  testing::RecordingBoxes boxes;
  testing::ScriptedDialogs dialogs;
  std::unique_ptr<TForm1> form;
};

// How many widgets of a kind the program has made.
template <class Kind>
int Made() {
  // Walks every live widget, hidden ones and children too, and adds 1 where the cast succeeds. A
  // window that was made but never shown therefore counts, which is what the tests of making on
  // first use rely on.
  int made = 0;
  for (QWidget* widget : QApplication::allWidgets()) made += qobject_cast<Kind*>(widget) != nullptr;
  return made;
}

// The colour the box draws its text in now. The frequency box marks unapplied typing by changing
// this palette entry, so the tests read it instead of pixels.
QColor TextColour(QLineEdit* edit) {
  return edit->palette().color(QPalette::Text);
}

// The far end of a pseudo-terminal, as the board's side of the line.
struct FarEnd {
  // The master side does not block, so Read can poll it without stopping the event loop. If a step
  // fails, path stays empty; ptsname returns a shared buffer, and the string keeps a copy of it.
  FarEnd() {
    master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) path = ptsname(master);
  }
  ~FarEnd() { Close(); }
  // May be called again: master is set to -1, so the destructor does not close a descriptor number
  // that something else has been given since.
  void Close() {
    if (master >= 0) ::close(master);
    master = -1;
  }
  // What the receiver sent, once at least `count` bytes have come or 5 s have passed.
  std::vector<uint8_t> Read(size_t count) {
    std::vector<uint8_t> got;
    QElapsedTimer clock;
    clock.start();
    // The window under test lives in this same thread, so qWait is what lets it send. A read with
    // nothing waiting gives -1 and is simply tried again. On a timeout the bytes so far are
    // returned, and the caller's comparison fails on the shorter vector.
    while (got.size() < count && clock.elapsed() < 5000) {
      uint8_t buffer[256];
      const ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) got.insert(got.end(), buffer, buffer + n);
      QTest::qWait(10);
    }
    return got;
  }
  void Write(const std::vector<uint8_t>& bytes) const {
    // A short or failed write counts as a failure. QVERIFY returns from this helper only, so the
    // calling test runs on with the failure recorded.
    QVERIFY(::write(master, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  }
  int master = -1;
  std::string path;
};

// The level and NMEA second 86399, then its PPS message: the time box shows 23:59:59.
const std::vector<uint8_t> kOneSecond = {0xC0, 0x00, 0x28, 0x01, 0x51, 0x7F,
                                         0xC0, 0x02, 0x00, 0x10, 0x80, 0x20};
// Gain 0, threshold 15 dB, PPS normal.
const std::vector<uint8_t> kSettings = {0xC0, 0x00, 0x00, 0xC0, 0x01, 0x3C, 0xC0, 0x02, 0x00};

}  // namespace

// Qt Test runs each private slot as a test of its own, in the order declared. Each test makes its
// own window over its own folder, so nothing passes from one to the next through the settings
// file.
class MainWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void startsWithoutSettingsFile() {
    Window w;
    // The title is the fixed text followed by the station name. With no name set, the trailing
    // space is all that remains of the join.
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Chirp Beacons "));
    QCOMPARE(w.boxes.shown, std::vector<std::string>{"error: Unable to open COM port\nNo port is "
                                                     "chosen (COM0). Choose one in Setup, under "
                                                     "Port Select, and the device it stands for "
                                                     "beside it."});
    QCOMPARE(w.form->receiver().state().ComPortName, std::string("COM0"));
    QVERIFY(w.form->receiver().state().CommId < 0);
    QCOMPARE(w.form->TimeEdit->text(), QStringLiteral(" NO EVM"));
    QCOMPARE(w.form->dBEdit->text(), QStringLiteral("00.00"));
    // Called before Reboot1 is looked at, here and in the other tests that read its enabled state,
    // as the menu would be opened before its entries are seen.
    w.form->File1Click();
    QVERIFY(!w.form->Reboot1->isEnabled());
    // The three commands wait in the transmit ring: 3 frames of 3 bytes.
    const ReceiverState& s = w.form->receiver().state();
    // Head less tail is the number of bytes still to send. No port is open, so nothing has drained
    // and all 3 x 3 = 9 are there.
    QCOMPARE(static_cast<int>(s.TxHead - s.TxTail), 9);
  }

  void writesTheSettingsAtShutdown() {
    Window w("[zelvoran]\nname=G4XYZ\n");
    QCOMPARE(w.form->windowTitle(), QStringLiteral("Chirp Beacons G4XYZ"));
    // Destroying the form is the shutdown: the settings file is written on the way, so it can only
    // be read back after this line.
    w.form.reset();
    const std::string written = testing::ReadFile(w.dir.File("zelvoran.ini"));
    QVERIFY(written.find("name=G4XYZ\nqtmboot=FALSE") == std::string::npos);
    // A position of 0 ties the match to the start of the file. The COM0 line was not in the
    // settings given, so the default is written out along with the name.
    QVERIFY(written.find("[zelvoran]\nname=G4XYZ\ncomport=COM0\n") == 0);
    QVERIFY(written.find("PPS=normal\n") != std::string::npos);
  }

  // Goes through three lives of the settings file in one folder: written at the first shutdown,
  // read by a second form amid leftover temporaries, and kept as it was when the second shutdown
  // cannot write.
  void theDialFrequencyComesBackAndAFailedWriteIsShown() {
    Window w("[zelvoran]\nfrequency=7150.2\n");
    w.form.reset();
    // Writes cut short, by this program and by another one.
    const std::string own = ReplacementTemporary(w.dir.File("zelvoran.ini"));
    // Half-written leftovers, one under the name this process would use and one under another
    // number. The next start must remove both and still read the frequency from the real file.
    testing::WriteFile(own, "[zelvoran]\ncomp");
    testing::WriteFile(w.dir.File("zelvoran.ini.new.1"), "[zelvoran]\ncomp");
    // A second form over the same folder, with the same ports and boxes. The first one is already
    // gone, so its settings are on disk by now.
    w.form =
        std::make_unique<TForm1>(w.ports, w.pump, w.boxes, w.dialogs, PortablePaths(w.dir.Dir()));
    w.form->FinishStart();
    QVERIFY(!std::filesystem::exists(own));
    QVERIFY(!std::filesystem::exists(w.dir.File("zelvoran.ini.new.1")));
    QCOMPARE(w.form->FreqEdit->text(), QStringLiteral("7150.2"));
    // The state holds tenths of a kHz: 7150.2 in the box is 71502 here.
    QCOMPARE(w.form->receiver().state().UsbFrequency, 71502);
    w.boxes.shown.clear();
    const std::string before = testing::ReadFile(w.dir.File("zelvoran.ini"));
    // Changed so that a successful write would alter the file. Without it, the comparison with the
    // old contents at the end would prove nothing.
    w.form->receiver().state().StationName = "NEW";
    // The temporary file's name is taken by a folder that cannot be removed.
    std::filesystem::create_directories(own + "/held");
    // The failure comes up inside the form's destructor, and the box is recorded in w.boxes, which
    // outlives the form.
    w.form.reset();
    QCOMPARE(w.boxes.shown.size(), size_t{1});
    QVERIFY(w.boxes.shown[0].find("error: Cannot write the settings file") == 0);
    QCOMPARE(testing::ReadFile(w.dir.File("zelvoran.ini")), before);
  }

  void frequencyBoxTakesEnterAndMarksTyping() {
    Window w;
    QLineEdit* f = w.form->FreqEdit;
    // Typed key by key, not set with setText, so that the box sees it as the listener's typing and
    // turns red until Enter applies it.
    QTest::keyClicks(f, "7150");
    QCOMPARE(TextColour(f), QColor(Qt::red));
    QTest::keyClick(f, Qt::Key_Return);
    QCOMPARE(f->text(), QStringLiteral("7150.0"));
    QCOMPARE(TextColour(f), QColor(Qt::black));
    QTest::keyClick(f, Qt::Key_Tab);  // moving on leaves nothing unapplied
    QCOMPARE(TextColour(f), QColor(Qt::black));
    QCOMPARE(w.form->receiver().state().UsbFrequency, 71500);
    // A refusal says why; the box shows the frequency in force, no longer marked as typed.
    w.boxes.shown.clear();
    // The two limits are themselves refused, then a text that is no number, and a decimal comma.
    // After each one the box goes back to 7150.0, the last frequency accepted.
    for (const char* bad : {"0", "30000", "abc", "7150,5"}) {
      f->clear();
      QTest::keyClicks(f, bad);
      QTest::keyClick(f, Qt::Key_Return);
      QCOMPARE(f->text(), QStringLiteral("7150.0"));
      QCOMPARE(TextColour(f), QColor(Qt::black));
      // rfind with position 0 looks only at the start of the string, so this is a test of the
      // prefix, with the refused text quoted in it.
      QVERIFY(w.boxes.shown.back().rfind(
                  std::string("error: Frequency refused: \"") + bad + "\" is ", 0) == 0);
      QVERIFY(w.boxes.shown.back().find("above 0 and below 30000") != std::string::npos);
    }
    // One box for each of the four refusals. A second box for the same Enter, for instance on
    // losing the focus, would show up here.
    QCOMPARE(w.boxes.shown.size(), size_t{4});
    f->clear();
    // A second decimal does not round up: 7150.25 is taken as 71502 tenths and shown as 7150.2.
    QTest::keyClicks(f, "7150.25");
    // Key_Enter is the key on the number pad and Key_Return the main one. Qt tells them apart, so
    // both are tried.
    QTest::keyClick(f, Qt::Key_Enter);
    QCOMPARE(f->text(), QStringLiteral("7150.2"));
    QCOMPARE(w.form->receiver().state().UsbFrequency, 71502);
  }

  void readOnlyBoxesHandTheFocusOn() {
    Window w;
    w.form->show();
    // Keyboard focus needs a window that is really up, so the clicks wait until it is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(w.form.get()));
    for (ReadoutBox* box : {w.form->TimeEdit, w.form->dBEdit}) {
      QTest::mouseClick(box, Qt::LeftButton);
      // Retried, because the focus may be passed on only once the event loop has run after the
      // click.
      QTRY_VERIFY(w.form->FreqEdit->hasFocus());
    }
  }

  void controlsStandWhereTheFormPutsThem() {
    Window w;
    QCOMPARE(w.form->size(), QSize(689, 485));
    QCOMPARE(w.form->TimeEdit->geometry(), QRect(8, 16, 73, 24));
    QCOMPARE(w.form->FreqEdit->geometry(), QRect(118, 16, 73, 24));
    QCOMPARE(w.form->dBEdit->geometry(), QRect(244, 16, 49, 24));
    QCOMPARE(w.form->FreqEdit->toolTip(), QStringLiteral("ENTER updates Freq"));
    QCOMPARE(w.form->Waterfall1->text(), QStringLiteral("&Waterfall "));
  }

  void labelsAreReadableOnTheWorkspace() {
    Window w;
    // The labels stand on the central widget, whose Dark colour is taken as their background. The
    // text colour is looked up through each label's own foreground role, so a label given another
    // role is measured as it is drawn.
    const QColor workspace = w.form->centralWidget()->palette().color(QPalette::Dark);
    for (const QLabel* label :
         {w.form->utclabel, w.form->FreqLabel, w.form->dBLabel, w.form->Label1, w.form->Label2}) {
      const QColor text = label->palette().color(label->foregroundRole());
      QVERIFY2(ContrastRatio(text, workspace) >= 4.5, qPrintable(label->text()));
    }
  }

  void windowMenuShowsTheLogAndTheStatistics() {
    Window w;
    testing::ScriptedDialogs dialogs;
    Receiver& r = w.form->receiver();
    // These two windows belong to the test, and the form is only given their addresses. They are
    // declared after w and so are destroyed before it, which is why they are detached again at the
    // end.
    TStatWin statWin(r.stats(), dialogs, w.boxes, {}, r.naming());
    TLogBox logBox(r.log(), dialogs, w.boxes);
    w.form->AttachWindows(&statWin, &logBox, nullptr);
    w.form->ChirpLog1Click();
    QVERIFY(logBox.isVisible());
    w.form->StatmenuClick();
    QVERIFY(statWin.isVisible());
    // A detection reaches both windows through the hub.
    r.state().PpsTime = 43200;
    const unsigned char detection[] = {0xC0, 0x01, 0x00, 0x10, 0x50, 0x00};
    r.Decode(detection, sizeof detection);
    QVERIFY(logBox.ChpLog->toPlainText().startsWith(QStringLiteral("11:59:59  ")));
    QCOMPARE(logBox.windowTitle(), QStringLiteral("Chirp Detect Log [1]"));
    // Null pointers detach the windows, so the form holds no address of a window that is about to
    // go out of scope.
    w.form->AttachWindows(nullptr, nullptr, nullptr);
  }

  void waterfallsStartCascadedAndIdle() {
    Window w;
    // -1 stands for no waterfall chosen yet. The braces give the literal the field's own type, as
    // QCOMPARE wants both sides alike.
    QCOMPARE(w.form->receiver().state().SelectedWaterfall, int16_t{-1});
    for (int i = 0; i < kWaterfalls; ++i) {
      // Asking for a waterfall makes its window if it is not there yet, so this loop makes all of
      // them, and each must still come up hidden.
      TWfallBox* box = w.form->Waterfalls(i);
      // Each window is 22 to the right of and 18 below the one before: number 0 stands at +22,+80
      // from the main window, number 1 at +44,+98.
      QCOMPARE(box->pos(), QPoint(w.form->x() + 22 + 22 * i, w.form->y() + 80 + 18 * i));
      QVERIFY(!box->isVisible());
      QCOMPARE(box->windowTitle(), QStringLiteral("Waterfall Display"));
      QCOMPARE(box->PeriodEdit->text(), QStringLiteral("300"));
    }
  }

  // A quit that comes before the last run's pictures and table were read writes the settings
  // as ever, and leaves the state folder as it found it.
  void aStartEndedEarlyLeavesTheStateFolderAlone() {
    // Built from the parts and not from Window, whose constructor calls FinishStart, the very step
    // that must be left out here.
    testing::TempDir dir;
    testing::WriteFile(dir.File("zelvoran.ini"), "[zelvoran]\nperiods=300\n");
    const AppPaths paths = PortablePaths(dir.Dir());
    std::filesystem::create_directories(paths.stateDir);
    const std::string picture = paths.stateDir + "waterfall1.png";
    const std::string table = paths.stateDir + "statistics.txt";
    testing::WriteFile(picture, "the last night");
    testing::WriteFile(table, "its sounders");
    {
      SerialPorts ports{MakeDeviceOpener(dir.File("zelvoran.ini"))};
      QtMessagePump pump;
      testing::RecordingBoxes boxes;
      testing::ScriptedDialogs dialogs;
      // Declared last in the block, so it is destroyed first, while the ports, boxes and dialogs
      // it uses are still there. Its destructor is the early quit.
      TForm1 form(ports, pump, boxes, dialogs, paths);  // and no FinishStart
    }
    QCOMPARE(testing::ReadFile(picture), std::string("the last night"));
    QCOMPARE(testing::ReadFile(table), std::string("its sounders"));
    // The file names count from 1. Number 1 was put there by the test, so the check that no new
    // picture appeared starts at 2.
    for (int i = 2; i <= kWaterfalls; ++i) {
      QVERIFY(!std::filesystem::exists(paths.stateDir + "waterfall" + std::to_string(i) + ".png"));
    }
    QVERIFY(testing::ReadFile(dir.File("zelvoran.ini")).find("periods=300") != std::string::npos);
  }

  // A restart brings each waterfall back on its slot and chirp time, where it stood, held on
  // the screen, and shown as it was.
  void waterfallsComeBackWhereTheyStood() {
    // Window numbers in the file count from 1 and period slots from 0: waterfall2=1,12345 is
    // Waterfalls(1) on the second period, 450, with a chirp time of 12345 ms, shown as 12.345. Its
    // place, 50000,-300, is off the screen on purpose.
    Window w(
        "[zelvoran]\nperiods=300,450\n[waterfalls]\nwaterfall2=1,12345\n"
        "[windows]\nwaterfall2=50000,-300,shown\nwaterfall3=40,50,hidden\n");
    w.form->show();
    // Windows are put up only by this call, not by FinishStart, so a test about places or
    // visibility must make it after showing the main window.
    w.form->ShowWindowsWherePlaced();
    TWfallBox* second = w.form->Waterfalls(1);
    QVERIFY(second->isVisible());
    QCOMPARE(second->PeriodEdit->text(), QStringLiteral("450"));
    QCOMPARE(second->WFCenEdit->text(), QStringLiteral("12.345"));
    QCOMPARE(second->windowTitle(), QStringLiteral("Waterfall Display 450:12.345"));
    // The frame is checked, title bar included, since a window whose title bar is off the screen
    // could not be dragged back.
    QVERIFY(w.form->screen()->availableGeometry().contains(second->frameGeometry()));
    QVERIFY(!w.form->Waterfalls(2)->isVisible());
    QCOMPARE(w.form->Waterfalls(2)->pos(), QPoint(40, 50));
    // A place inside the screen, so that what is written at shutdown is exactly 60,70 and not a
    // place that was adjusted.
    second->move(60, 70);
    w.form.reset();
    const std::string written = testing::ReadFile(w.dir.File("zelvoran.ini"));
    QVERIFY(written.find("\nwaterfall2=1,12345\n") != std::string::npos);
    QVERIFY(written.find("\nwaterfall2=60,70,shown\nwaterfall3=40,50,hidden\n") !=
            std::string::npos);
  }

  // At start only the windows the last run left open are made; the others when first opened,
  // once, showing what their models hold by then.
  void windowsAreMadeWhenFirstOpened() {
    Window w("[zelvoran]\nperiods=300\n[windows]\nwaterfall4=40,50,shown\n");
    w.form->show();
    w.form->ShowWindowsWherePlaced();
    // Only waterfall4 was left shown. Calling Waterfalls(i) before this count would make a window
    // and spoil it, so the counting comes first.
    QCOMPARE(Made<TWfallBox>(), 1);
    QVERIFY(w.form->Waterfalls(3)->isVisible());
    QCOMPARE(Made<TSoundersWin>() + Made<TSetupDlg>() + Made<TCalDlg>() + Made<TWFselectDlg>(), 0);
    w.form->receiver().waterfall(0).SetNextLabel("next: 01:05:00");
    // The change is announced while waterfall 0 has no window. The text stays in the model, and
    // the window reads it from there when it is made two lines further on.
    w.form->WaterfallPictureChanged(0);
    QCOMPARE(Made<TWfallBox>(), 1);  // told, but not made
    QCOMPARE(w.form->Waterfalls(0)->nextlabel->text(), QStringLiteral("next: 01:05:00"));
    QCOMPARE(Made<TWfallBox>(), 2);
    for (int i = 0; i < 2; ++i) {
      w.form->Sounders1Click();
      // Calibrate1Click runs the dialog modally and does not return until it closes, so the
      // closing is queued first and happens inside the dialog's own event loop.
      QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
      w.form->Calibrate1Click();
    }
    // Two rounds of opening have left one window of each kind: the second round used the first
    // one's again.
    QCOMPARE(Made<TSoundersWin>(), 1);
    QCOMPARE(Made<TCalDlg>(), 1);
  }

  // The Ionograms window is made the first time the menu asks for it, and keeps its place.
  void theIonogramsWindowIsMadeOnFirstUseAndKeepsItsPlace() {
    // Finds the window by its title among the top-level widgets, or gives null. The form is not
    // asked, so looking cannot make the window.
    auto ionograms = []() -> QWidget* {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowTitle() == QStringLiteral("Ionograms")) return window;
      }
      return nullptr;
    };
    std::string written;
    {
      Window w;
      w.form->show();
      w.form->ShowWindowsWherePlaced();
      QVERIFY(ionograms() == nullptr);
      // Triggers the menu action itself, so the connection from the menu to the window is tested
      // too.
      w.form->Ionograms1->trigger();
      QWidget* window = ionograms();
      QVERIFY(window != nullptr);
      QVERIFY(window->isVisible());
      window->move(30, 40);
      w.form.reset();
      // The Ionograms window goes with the main window; otherwise the search after the restart
      // below could find the old one.
      QVERIFY(ionograms() == nullptr);
      written = testing::ReadFile(w.dir.File("zelvoran.ini"));
    }
    QVERIFY2(written.find("\nionograms=30,40,shown\n") != std::string::npos, written.c_str());
    // A fresh folder with the same line the first run was just shown to write, so the two halves
    // together make the full round trip.
    Window again("[windows]\nionograms=30,40,shown\n");
    again.form->show();
    again.form->ShowWindowsWherePlaced();
    QWidget* window = ionograms();
    QVERIFY(window != nullptr);
    QVERIFY(window->isVisible());
    // Where it stood, held on the screen (it is wider than the offscreen screen leaves).
    QCOMPARE(window->y(), 40);
    QVERIFY(window->x() <= 30);
  }

  // Until the first ionogram, the Ionograms window says why none has come: the port is not an
  // SDR, no sounder is in the table yet, or the table's are followed until their next sweeps.
  void theIonogramsWindowSaysWhyItHasNoneYet() {
    // Each call triggers the menu entry again and then reads the first Ionograms window found. The
    // search covers the whole program, so only one main window may have such a window at a time.
    auto status = [](Window& w) {
      w.form->Ionograms1->trigger();
      for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* window = qobject_cast<TIonogramWin*>(top)) return window->Status->text();
      }
      return QString();
    };
    Window board("[zelvoran]\ncomport=COM1\n[ports]\nCOM1=sim\n");
    QVERIFY(status(board).startsWith(QStringLiteral("No ionograms yet: only an SDR port")));
    // Takes the first Ionograms window away before the next form makes its own; status would
    // otherwise be free to read the wrong one.
    board.form.reset();

    // The SDR's recording is not there: the port does not open, but it is still the SDR's.
    Window sdr("[zelvoran]\ncomport=COM1\n[ports]\nCOM1=sdr,input=/nonexistent/band\n");
    QVERIFY2(status(sdr).startsWith(QStringLiteral(
                 "No ionograms yet: no sounder in the statistics table (a row needs two of its "
                 "chirps a whole number of periods and at least 60 s apart)")),
             qPrintable(status(sdr)));
    // A row put straight into the table, with no chirp received. The status is retried because the
    // window takes notice of the table some time after the change.
    sdr.form->receiver().stats().AddStat("14:00", "14:05", 300, 12.5L);
    QTRY_VERIFY_WITH_TIMEOUT(
        status(sdr).startsWith(QStringLiteral(
            "No ionograms yet: 1 sounder of the statistics table followed, written from its "
            "next sweep across the band")),
        10000);
    sdr.form->receiver().stats().AddStat("14:00", "14:09", 450, 100.25L);
    QTRY_VERIFY_WITH_TIMEOUT(
        status(sdr).startsWith(QStringLiteral("No ionograms yet: 2 sounders of the statistics "
                                              "table followed, each written from its next sweep")),
        10000);
  }

  // Whether the log, statistics and waterfall windows stay above the main window is the
  // listener's choice, kept in the settings file.
  void stayOnTopIsAChoiceKeptInTheSettings() {
    auto onTop = [](QWidget* window) {
      return window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    };
    {
      Window w;
      QVERIFY(w.form->StayOnTop1->isChecked());
      TWfallBox* box = w.form->Waterfalls(0);
      QVERIFY(onTop(box));
      // Shown before the switch because Qt hides a window when its flags change. Only a window
      // that was up can prove that it is brought back.
      box->show();
      w.form->StayOnTop1->trigger();
      QVERIFY(!w.form->StayOnTop1->isChecked());
      QVERIFY(box->isVisible());  // a window whose flags change comes back as it was
      QVERIFY(!w.form->Waterfalls(3)->isVisible());
      // Some of these windows are made only now, after the switch, so the loop also checks that a
      // new window takes the choice in force.
      for (int i = 0; i < kWaterfalls; ++i) QVERIFY(!onTop(w.form->Waterfalls(i)));
      w.form.reset();
      QVERIFY(testing::ReadFile(w.dir.File("zelvoran.ini")).find("\nontop=FALSE\n") !=
              std::string::npos);
      // The second form starts in a folder of its own from the text the first one wrote. The first
      // folder still exists here, because only the form was reset and not w.
      Window again(testing::ReadFile(w.dir.File("zelvoran.ini")));
      QVERIFY(!again.form->StayOnTop1->isChecked());
      again.form->ShowWindowsWherePlaced();
      for (int i = 0; i < kWaterfalls; ++i) QVERIFY(!onTop(again.form->Waterfalls(i)));
    }
  }

  void waterfallMenuShowsTheChosenWaterfall() {
    Window w;
    TWFselectDlg select([&](int i) -> const Waterfall& { return w.form->receiver().waterfall(i); },
                        w.form->receiver().state().SelectedWaterfall);
    w.form->AttachWindows(nullptr, nullptr, &select);
    // Waterfall1Click runs the chooser modally and returns only when it closes, so the answer is
    // queued before the call.
    QTimer::singleShot(0, [&] { select.reject(); });
    w.form->Waterfall1Click();
    // The selection moves from -1 to 0 by opening the chooser, though the cancel shows no
    // waterfall.
    QCOMPARE(w.form->receiver().state().SelectedWaterfall, int16_t{0});  // set even on Cancel
    for (int i = 0; i < kWaterfalls; ++i) QVERIFY(!w.form->Waterfalls(i)->isVisible());

    QTimer::singleShot(0, [&] {
      QCOMPARE(select.WFListBox->count(), kWaterfalls);
      // Rows are labelled from 1, so the row with index 5 reads 6.
      QCOMPARE(select.WFListBox->item(5)->text(), QStringLiteral("6  idle"));
      // Nothing here accepts the dialog: choosing a row must close it by itself, or
      // Waterfall1Click below would not return.
      select.WFListBox->setCurrentRow(5);  // as a click or an arrow key would
    });
    w.form->Waterfall1Click();
    QCOMPARE(w.form->receiver().state().SelectedWaterfall, int16_t{5});
    QVERIFY(w.form->Waterfalls(5)->isVisible());
    w.form->AttachWindows(nullptr, nullptr, nullptr);
  }

  void aSounderOpensInAWaterfallInOneStep() {
    Window w("[zelvoran]\ncomport=COM0\n");
    w.boxes.shown.clear();
    // The chirp time is shown to the millisecond: 12.3573 appears as 12.357. With every waterfall
    // idle, number 0 is the one taken.
    w.form->OpenWaterfallFor(300, 12.3573L);
    TWfallBox* box = w.form->Waterfalls(0);
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowTitle(), QStringLiteral("Waterfall Display 300:12.357"));
    QCOMPARE(box->WFCenEdit->text(), QStringLiteral("12.357"));
    // A period of 301 s is refused with a single box. The start's own box about COM0 was cleared
    // above, so the count of 1 belongs to this call.
    w.form->OpenWaterfallFor(301, 12.0L);
    QCOMPARE(w.boxes.shown.size(), size_t{1});
    QVERIFY(w.boxes.shown[0].rfind("error: No waterfall for this sounder: The period 301 s", 0) ==
            0);
  }

  void bootsTheStandInAtStartAndOnReboot() {
    testing::TempDir program;
    const std::vector<uint8_t> cld = WriteCld(StandInProgram());
    Window w("[zelvoran]\ncomport=COM1\nqtmboot=TRUE\n[ports]\nCOM1=sim\n",
             std::string(cld.begin(), cld.end()));
    QCOMPARE(w.boxes.shown, std::vector<std::string>{});
    w.form->File1Click();
    QVERIFY(w.form->Reboot1->isEnabled());
    QCOMPARE(w.form->receiver().state().CommDcb.BaudRate, 19200u);
    const QRegularExpression hms(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    QTRY_VERIFY_WITH_TIMEOUT(hms.match(w.form->TimeEdit->text()).hasMatch(), 3000);
    // A text that cannot match the time pattern. When the pattern matches again after the reboot,
    // the time must have come from the restarted board and not been left over.
    w.form->TimeEdit->setText(QStringLiteral("rebooting"));
    QStringList status;  // the status line as the download goes
    // Connected before the reboot, because the messages follow one another during Reboot1Click and
    // only the last would be left in the status bar afterwards.
    connect(w.form->statusBar(), &QStatusBar::messageChanged,
            [&](const QString& message) { status << message; });
    w.form->Reboot1Click();
    QCOMPARE(w.boxes.shown, std::vector<std::string>{});
    QVERIFY(status.size() >= 3);
    QCOMPARE(status.front(), QStringLiteral("Downloading zelvoran.cld"));
    QVERIFY(status.contains(QStringLiteral("Downloading zelvoran.cld: section 5 of 5 sent")));
    QCOMPARE(status.back(), QStringLiteral("zelvoran.cld downloaded, the board started"));
    QTRY_VERIFY_WITH_TIMEOUT(hms.match(w.form->TimeEdit->text()).hasMatch(), 3000);
  }

  void aMissingLoadFileIsReportedAndTheStartGoesOn() {
    Window w(
        "[zelvoran]\ncomport=COM1\nqtmboot=TRUE\ncompfile=/nonexistent/comp.txt\n"
        "[ports]\nCOM1=sim\n");
    // Two separate problems at one start: each gets its own box, the load file first, and neither
    // stops the other from being looked at. The port is still set to 19200 afterwards.
    QCOMPARE(w.boxes.shown, (std::vector<std::string>{"error: Can't find load file (zelvoran.cld)",
                                                      "plain: Compensation file problem\n"
                                                      "/nonexistent/comp.txt: No such file or "
                                                      "directory"}));
    QCOMPARE(w.form->receiver().state().CommDcb.BaudRate, 19200u);
    w.boxes.shown.clear();
    w.form->Reboot1Click();
    // A reboot reports the load file again but not the compensation file, which belongs to the
    // start.
    QCOMPARE(w.boxes.shown, std::vector<std::string>{"error: Can't find load file (zelvoran.cld)"});
    QCOMPARE(w.form->statusBar()->currentMessage(),
             QStringLiteral("zelvoran.cld not downloaded: Can't find load file"));
  }

  void rebootWithoutAPortSaysSo() {
    Window w;
    w.boxes.shown.clear();
    w.form->Reboot1Click();
    QCOMPARE(w.boxes.shown, std::vector<std::string>{"error: No COM port set"});
  }

  void aFailingLogFileIsReportedAfterTheBlockIsDecoded() {
    Window w;
    w.boxes.shown.clear();
    Receiver& r = w.form->receiver();
    testing::TempDir dir;
    // A false result means the file opened. This has to succeed before the limit below, so that
    // the failures come from writing and not from opening.
    QVERIFY(!r.log().OpenLogFile(dir.File("chirplog.txt")));
    testing::FileSizeLimit fullDisk(0);
    r.state().PpsTime = 43200;
    // Two detections in one block, so two log lines fail to be written, yet a single box is
    // expected.
    const unsigned char detections[] = {0xC0, 0x01, 0x00, 0x10, 0x50, 0x00,
                                        0xC0, 0x01, 0x00, 0x20, 0x50, 0x00};
    r.Decode(detections, sizeof detections);
    // Decode must return before any box comes up, since a modal box inside it would run the event
    // loop halfway through a block. The box is left to the event loop, which QTRY_COMPARE below
    // keeps running.
    QVERIFY(w.boxes.shown.empty());                 // not inside the decoding
    QTRY_COMPARE(w.boxes.shown.size(), size_t{1});  // one box for the run of failures
    QVERIFY(w.boxes.shown[0].rfind("error: Cannot write the chirp log file", 0) == 0);
  }

  void helpAndAbout() {
    Window w;
    w.boxes.shown.clear();
    w.form->Help1Click();
    QCOMPARE(w.boxes.shown, std::vector<std::string>{"error: There is no Help available"});
    w.boxes.shown.clear();
    // Help is looked for in the program folder at each click, so a file added after the start is
    // found without a restart.
    testing::WriteFile(w.dir.File("ZELVORAN.HLP"),
                       "<html><body><a name=\"contents\"></a>Help</body></html>");
    w.form->Help1Click();
    QVERIFY(w.boxes.shown.empty());
    w.form->About1Click();
    QCOMPARE(w.boxes.shown.size(), size_t{1});
    QVERIFY(w.boxes.shown[0].rfind("info: Chirp sounder receiver for DSP56002EVM\r", 0) == 0);
    // The version and where the settings are kept.
    QVERIFY(w.boxes.shown[0].find("\rZelvoran " + std::string(ProgramVersion()) + ", ") !=
            std::string::npos);
    QVERIFY(w.boxes.shown[0].find("\rSettings file: " + w.dir.File("zelvoran.ini") + "\r") !=
            std::string::npos);
  }

  // Installed, the program hands the documents folder to its file dialogs.
  void theFileDialogStartsInTheFolderItWasGiven() {
    testing::TempDir documents;
    QtDialogs dialogs(documents.File("."));
    QString shownFolder;
    QTimer poll;
    // ChooseFile blocks in a modal dialog, so a timer looks every 10 ms until the file dialog is
    // the active one, notes its folder and cancels it.
    connect(&poll, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
        shownFolder = box->directory().absolutePath();
        box->reject();
      }
    });
    poll.start(10);
    // The cancel makes ChooseFile return an empty result, which is what the negation checks.
    QVERIFY(!dialogs.ChooseFile({"Save Statistics", "chstats.txt", "Text files (*.txt)", ""}));
    // The path given ends in a dot and may run through links; canonical resolves both, so that the
    // two sides can be compared as paths.
    QCOMPARE(std::filesystem::path(shownFolder.toStdString()),
             std::filesystem::canonical(documents.File(".")));
  }

  void messagesArrivingOnARealPortSetTheBoxes() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    QVERIFY(master >= 0);
    QVERIFY(grantpt(master) == 0 && unlockpt(master) == 0);
    const std::string slave = ptsname(master);
    Window w("[zelvoran]\ncomport=COM1\n[ports]\nCOM1=" + slave + "\n");
    QVERIFY(w.boxes.shown.empty());
    // The bytes 01 51 7F are 86399, the last second of the day, shown as 23:59:59. The level 0x28
    // is 40 and is shown as 10.00, a quarter of it.
    const unsigned char second[] = {0xC0, 0x00, 0x28, 0x01, 0x51, 0x7F,
                                    0xC0, 0x02, 0x00, 0x10, 0x80, 0x20};
    // Written only once the window has opened the port, in one piece, so both messages arrive
    // together and the boxes after the clock need no retrying.
    QCOMPARE(::write(master, second, sizeof second), static_cast<ssize_t>(sizeof second));
    QTRY_COMPARE(w.form->TimeEdit->text(), QStringLiteral("23:59:59"));
    QCOMPARE(w.form->dBEdit->text(), QStringLiteral("10.00"));
    QCOMPARE(w.form->Label1->text(), QStringLiteral("PPS level=12%"));
    QCOMPARE(w.form->Label2->text(), QString::fromUtf8("PPS timing=63\u00B5S"));
    // The window closes its port before the far end goes. The other way round, the form would see
    // the port fail and report it as lost.
    w.form.reset();
    ::close(master);
  }

  void aSilentLinkShowsNoEvm() {
    FarEnd board;
    Window w("[zelvoran]\ncomport=COM1\n[ports]\nCOM1=" + board.path + "\n");
    board.Write(kOneSecond);
    QTRY_COMPARE(w.form->TimeEdit->text(), QStringLiteral("23:59:59"));
    // A pause of 1.5 s must not blank the clock, since messages come about once a second. Only a
    // longer silence, within the 3 s that follow, brings NO EVM.
    QTest::qWait(1500);
    QCOMPARE(w.form->TimeEdit->text(), QStringLiteral("23:59:59"));
    QTRY_COMPARE_WITH_TIMEOUT(w.form->TimeEdit->text(), QStringLiteral(" NO EVM"), 3000);
    board.Write(kOneSecond);  // heard again: the clock comes back
    QTRY_COMPARE(w.form->TimeEdit->text(), QStringLiteral("23:59:59"));
  }

  // The adapter pulled and plugged in again: the far end closed, and another terminal put
  // behind the same path.
  void aLostPortIsReportedOnceAndResumedWhenItIsBack() {
    testing::TempDir links;
    const std::string link = links.File("ttyUSB0");
    auto first = std::make_unique<FarEnd>();
    // The settings name the link and not the terminal, so another terminal can later be put behind
    // an unchanged path, as when an adapter comes back under its old name.
    std::filesystem::create_symlink(first->path, link);
    Window w("[zelvoran]\ncomport=COM1\n[ports]\nCOM1=" + link + "\n");
    // The three settings commands, 9 bytes, go out when the port opens. Reading them here also
    // empties the line, so the bytes read from the second terminal can only be new ones.
    QCOMPARE(first->Read(kSettings.size()), kSettings);
    first->Write(kOneSecond);
    QTRY_COMPARE(w.form->TimeEdit->text(), QStringLiteral("23:59:59"));

    // Its node goes with it (else a terminal of another program could take its number).
    std::filesystem::remove(link);
    first->Close();
    QTRY_COMPARE(w.boxes.shown.size(), size_t{1});
    QCOMPARE(w.boxes.shown[0], "error: The COM port COM1 stopped working.\n" + link +
                                   ": Input/output error\n"
                                   "It is opened again every two seconds until it answers.");
    QCOMPARE(w.form->TimeEdit->text(), QStringLiteral(" NO EVM"));
    // Longer than the two seconds between tries, so at least one try fails while the path is
    // missing. The count of boxes at the end shows that it was silent.
    QTest::qWait(2500);  // tried while it is away: nothing more to say

    FarEnd second;
    std::filesystem::create_symlink(second.path, link);
    // The reopened board is taken to know nothing, so the full settings must be sent to it again,
    // just as at the first opening.
    QCOMPARE(second.Read(kSettings.size()), kSettings);
    second.Write(kOneSecond);
    QTRY_COMPARE(w.form->TimeEdit->text(), QStringLiteral("23:59:59"));
    QCOMPARE(w.form->receiver().state().CommDcb.BaudRate, 19200u);
    QCOMPARE(w.boxes.shown.size(), size_t{1});
    // The form goes before second, which is declared after w and would otherwise close first,
    // under a port still in use.
    w.form.reset();
  }

  void aDeviceThatDoesNotOpenIsNamedWithTheReason() {
    Window w("[zelvoran]\ncomport=COM2\n[ports]\nCOM2=/nonexistent/ttyUSB9\n");
    QCOMPARE(w.boxes.shown, std::vector<std::string>{"error: Unable to open COM port\n"
                                                     "COM2 stands for /nonexistent/ttyUSB9.\n"
                                                     "/nonexistent/ttyUSB9: No such file or "
                                                     "directory\nSetup chooses the port and its "
                                                     "device."});
  }

  // An entry the opener cannot read is shown with the opener's reason, not the system's.
  void anEntryThatDoesNotParseIsShownWithItsReason() {
    // Each case pairs an entry with the start of the reason expected after the general line. The
    // second stops at the folder name, leaving the rest of the opener's message free.
    const struct {
      const char* entry;
      const char* says;
    } cases[] = {
        {"sim,speed=fast", "COM2: bad board stand-in entry \"sim,speed=fast\""},
        {"dsp,input=/nonexistent/night.wav", "COM2: software board \"dsp,input=/nonexistent/"},
    };
    for (const auto& c : cases) {
      Window w(std::string("[zelvoran]\ncomport=COM2\n[ports]\nCOM2=") + c.entry + "\n");
      QCOMPARE(w.boxes.shown.size(), size_t{1});
      QVERIFY2(
          w.boxes.shown[0].rfind(std::string("error: Unable to open COM port\n") + c.says, 0) == 0,
          w.boxes.shown[0].c_str());
      // No such device is the system's wording for an error number. It must not be added to, or
      // put in place of, the opener's own reason.
      QVERIFY(w.boxes.shown[0].find("No such device") == std::string::npos);
    }
  }

  void showsTimeLevelAndPpsFromTheBoardStandIn() {
    Window w("[zelvoran]\ncomport=COM1\n[ports]\nCOM1=sim\n");
    QVERIFY(w.boxes.shown.empty());
    w.form->File1Click();
    // The port is open here, but the settings ask for no boot and the folder has no load file, and
    // Reboot stays disabled.
    QVERIFY(!w.form->Reboot1->isEnabled());
    const QRegularExpression hms(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d$"));
    QTRY_VERIFY_WITH_TIMEOUT(hms.match(w.form->TimeEdit->text()).hasMatch(), 3000);
    QCOMPARE(w.form->dBEdit->text(), QStringLiteral("20.00"));
    QCOMPARE(w.form->Label1->text(), QStringLiteral("PPS level=78%"));
    QVERIFY(w.form->Label2->text().startsWith(QStringLiteral("PPS timing=")));
  }
};

// Supplies main with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
