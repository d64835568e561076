// Program entry: the application, the serial layer and the windows, then the message loop.
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>
#include <memory>
#include <optional>
#include <vector>

#include "app/problem_report.h"
#include "app/settings.h"
#include "app/window_placement.h"
#include "options/command_line.h"
#include "platform/app_paths.h"
#include "platform/instance_lock.h"
#include "platform/port_map.h"
#include "platform/qt_message_pump.h"
#include "platform/regional.h"
#include "widgets/cursor_blink_rest.h"
#include "widgets/lazy_icon_style.h"
#include "widgets/qt_dialogs.h"
#include "widgets/qt_message_boxes.h"
#include "widgets/quit_signals.h"
#include "windows/log_window.h"
#include "windows/main_window.h"
#include "windows/port_devices.h"
#include "windows/stat_window.h"

namespace {

constexpr qint64 kMostFrameWaitMs = 1000;

// Until the window is on the screen and painted, and a window manager has framed it: the frame
// comes a little later, and until then the window's frame is its client area, so windows
// placed by it would start too high and too wide. Without a window manager no frame ever
// comes; offscreen there is none to wait for.
void WaitUntilFramed(QWidget& window) {
  const bool framing = QGuiApplication::platformName() != QLatin1String("offscreen");
  QElapsedTimer waited;
  waited.start();
  while ((!window.windowHandle()->isExposed() ||
          (framing && window.frameGeometry().size() == window.size())) &&
         waited.elapsed() < kMostFrameWaitMs) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

// The log and statistics windows start where they fit, off the main window's menu and readouts.
void PlaceWhereTheyFit(QMainWindow& main, std::vector<QWidget*> windows) {
  const QRect mainFrame = main.frameGeometry();
  const QSize border = mainFrame.size() - main.size();  // the window manager's frame
  std::vector<QSize> frames;
  for (QWidget* window : windows) frames.push_back(window->size() + border);
  // The time, level and PPS readouts stand in the top 40 pixels of the client area.
  const int rowBottom = main.geometry().top() + main.menuBar()->height() + 40;
  const auto corners =
      zelvoran::StartPlaces(main.screen()->availableGeometry(), mainFrame, rowBottom, frames);
  for (size_t i = 0; i < windows.size(); ++i) windows[i]->move(corners[i]);
}

// Where the main window stood, held on the screen; the screen's top-left the first time.
QPoint MainWindowCorner(const zelvoran::ReceiverState& s, QWidget& main) {
  const QRect screen = main.screen()->availableGeometry();
  const auto& place = s.Places[zelvoran::kMainPlace];
  if (!place) return screen.topLeft();
  return zelvoran::HeldOnScreen(screen, QPoint(place->left, place->top), main.size());
}

// Read before the application, so that --help, --version and --paths need no screen.
std::optional<int> EndingOfCommandLine(int argc, char** argv, const zelvoran::AppPaths& paths) {
  const std::string program = "zelvoran";
  zelvoran::options::CommandLine line(program, "The chirp-sounder receiver.");
  bool printPaths = false;
  line.Flag("--paths", printPaths,
            "say where the load, help and settings files and the state folder are, and end");
  if (const auto ending = line.Parse(zelvoran::options::Arguments(argc, argv))) {
    return zelvoran::options::Finish(*ending, program);
  }
  if (!printPaths) return std::nullopt;
  zelvoran::PrintPaths(paths, stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const zelvoran::AppPaths paths = zelvoran::FindAppPaths();
  if (const auto code = EndingOfCommandLine(argc, argv, paths)) return *code;
  // First of all, so that no request to quit during start-up kills the program unsaved.
  zelvoran::QuitSignals quitSignals;
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromUtf8(zelvoran::kApplicationTitle));
  QApplication::setStyle(
      new zelvoran::LazyIconStyle);  // before any window; the application owns it
  zelvoran::TakeRegionalSettings();
  const zelvoran::CursorBlinkRest blinkRest;
  if (!paths.homeNote.empty()) zelvoran::ReportProblem(paths.homeNote);

  zelvoran::SerialPorts ports(zelvoran::MakeDeviceOpener(paths.settingsFile));
  zelvoran::QtMessagePump pump;
  zelvoran::QtMessageBoxes boxes;
  // Installed, files are saved among the user's documents; portable, in the working folder.
  zelvoran::QtDialogs dialogs(
      paths.installed
          ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString()
          : std::string());
  // A request ends the loops as Quit does; one while quitting changes nothing. It touches
  // the pump and the boxes only, which outlive every window.
  quitSignals.Listen([&pump, &boxes] {
    boxes.ShowNoMore();
    pump.Terminate();
  });
  // Before anything is read, with quit requests heard (they close the box): a second receiver
  // on the same settings file would write it, the pictures and the table over the first one's,
  // and fight it for the port.
  const zelvoran::InstanceLock lock(paths.settingsFile);
  if (lock.outcome() == zelvoran::InstanceLock::Outcome::kHeldElsewhere) {
    zelvoran::ReportProblem(lock.problem());
    boxes.ErrorBox(lock.problem());
    return 1;
  }
  if (lock.outcome() == zelvoran::InstanceLock::Outcome::kUnavailable) {
    zelvoran::ReportProblem("no lock on the settings file: " + lock.problem());
  }
  // The windows in their order of creation; the log window is visible from the start unless
  // the last run closed it.
  auto form1 = std::make_unique<zelvoran::TForm1>(ports, pump, boxes, dialogs, paths);
  zelvoran::Receiver& receiver = form1->receiver();
  boxes.SetFallbackOwner(form1.get());
  dialogs.SetFallbackOwner(form1.get());
  // The main window first; the rest is read and built while it stands there. Start-up may have
  // been asked to end: then the shutdown follows at once, and the state folder is left alone.
  if (!pump.Terminated()) {
    form1->move(MainWindowCorner(receiver.state(), *form1));
    form1->show();
    WaitUntilFramed(*form1);
  }
  if (!pump.Terminated()) form1->FinishStart();
  // The dialogs, the Sounders window and the waterfall windows not left open are made when
  // first opened.
  auto statWin = std::make_unique<zelvoran::TStatWin>(
      receiver.stats(), dialogs, boxes,
      zelvoran::StatReportSource{[&] { return form1->windowTitle().toStdString(); },
                                 [&] { return receiver.state().PpsTime; },
                                 [&] { return receiver.state().UsbFrequency; }},
      receiver.naming());
  auto logBox = std::make_unique<zelvoran::TLogBox>(receiver.log(), dialogs, boxes);
  statWin->SetOpenWaterfall(
      [&](uint16_t period, long double phase) { form1->OpenWaterfallFor(period, phase); });
  form1->AttachWindows(statWin.get(), logBox.get(), nullptr);

  if (!pump.Terminated()) {
    PlaceWhereTheyFit(*form1, {logBox.get(), statWin.get()});
    // Raised: they stay on top of the main window, also where no window manager says so.
    form1->ShowWindowsWherePlaced();
    // The keyboard goes to the frequency box, which is what is typed into first.
    form1->activateWindow();
  }
  // Asked again while the main window was being framed: no loop to end is running yet.
  if (!pump.Terminated()) QApplication::exec();
  // The log and statistics windows show models the main window's hub owns: they go first,
  // once their places are noted for the settings file.
  form1->NoteWindowPlaces();
  form1->AttachWindows(nullptr, nullptr, nullptr);
  logBox.reset();
  statWin.reset();
  form1.reset();
  return 0;
}
