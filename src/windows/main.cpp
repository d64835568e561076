// Program entry: the application, the serial layer and the windows, then the message loop.
#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QStandardPaths>
#include <memory>
#include <optional>
#include <vector>

#include "app/settings.h"
#include "app/window_placement.h"
#include "options/command_line.h"
#include "platform/app_paths.h"
#include "platform/port_map.h"
#include "platform/qt_message_pump.h"
#include "platform/regional.h"
#include "widgets/qt_dialogs.h"
#include "widgets/qt_message_boxes.h"
#include "widgets/quit_signals.h"
#include "windows/calibration_dialog.h"
#include "windows/log_window.h"
#include "windows/main_window.h"
#include "windows/port_devices.h"
#include "windows/setup_dialog.h"
#include "windows/stat_window.h"
#include "windows/waterfall_select.h"

namespace {

// The log and statistics windows start beside the main window, off its menu and controls.
void PlaceBesideMainWindow(QMainWindow& main, std::vector<QWidget*> windows) {
  const QRect mainFrame = main.frameGeometry();
  const QSize border = mainFrame.size() - main.size();  // the window manager's frame
  std::vector<QSize> frames;
  for (QWidget* window : windows) frames.push_back(window->size() + border);
  // The controls stand in the top 40 pixels of the client area.
  const int rowBottom =
      main.mapToGlobal(QPoint(0, main.height() - main.centralWidget()->height() + 40)).y();
  const auto corners =
      zelvoran::BesideMainWindow(main.screen()->availableGeometry(), mainFrame, rowBottom, frames);
  for (size_t i = 0; i < windows.size(); ++i) windows[i]->move(corners[i]);
}

// Read before the application, so that --help, --version and --paths need no screen.
std::optional<int> EndingOfCommandLine(int argc, char** argv, const zelvoran::AppPaths& paths) {
  const std::string program = "zelvoran";
  zelvoran::options::CommandLine line(program, "The chirp-sounder receiver.");
  bool printPaths = false;
  line.Flag("--paths", printPaths,
            "say where the load, help and settings files are looked for, and end");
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
  zelvoran::TakeRegionalSettings();

  zelvoran::SerialPorts ports(zelvoran::MakeDeviceOpener(paths.settingsFile));
  zelvoran::QtMessagePump pump;
  zelvoran::QtMessageBoxes boxes;
  // Installed, files are saved among the user's documents; portable, in the working folder.
  zelvoran::QtDialogs dialogs(
      paths.installed
          ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString()
          : std::string());
  // A request ends the loops as Quit does; one while quitting changes nothing. It touches
  // the pump only, which outlives every window.
  quitSignals.Listen([&pump] { pump.Terminate(); });
  // The windows in their order of creation; the log window is visible from the start.
  auto form1 = std::make_unique<zelvoran::TForm1>(ports, pump, boxes, dialogs, paths);
  zelvoran::Receiver& receiver = form1->receiver();
  const std::string settingsFile = paths.settingsFile;
  boxes.SetFallbackOwner(form1.get());
  dialogs.SetFallbackOwner(form1.get());
  auto setupDlg = std::make_unique<zelvoran::TSetupDlg>(
      [settingsFile](const std::string& com) { return zelvoran::PortDevice(com, settingsFile); },
      form1.get(), [] { return zelvoran::ListDevices("/dev", zelvoran::SerialPortAnswers); });
  auto statWin = std::make_unique<zelvoran::TStatWin>(
      receiver.stats(), dialogs, boxes,
      zelvoran::StatReportSource{[&] { return form1->windowTitle().toStdString(); },
                                 [&] { return receiver.state().PpsTime; },
                                 [&] { return receiver.state().UsbFrequency; }});
  auto logBox = std::make_unique<zelvoran::TLogBox>(receiver.log(), dialogs, boxes);
  auto wfSelect = std::make_unique<zelvoran::TWFselectDlg>(
      [&](int i) -> const zelvoran::Waterfall& { return receiver.waterfall(i); },
      receiver.state().SelectedWaterfall, form1.get());
  auto calDlg = std::make_unique<zelvoran::TCalDlg>(receiver.state(), form1.get());
  form1->AttachWindows(statWin.get(), logBox.get(), wfSelect.get());
  form1->AttachDialogs(setupDlg.get(), calDlg.get());

  // Start-up may have been asked to end: then the shutdown follows at once.
  if (!pump.Terminated()) {
    form1->move(form1->screen()->availableGeometry().topLeft());
    form1->show();
    QCoreApplication::processEvents();  // a window manager frames the main window
    PlaceBesideMainWindow(*form1, {logBox.get(), statWin.get()});
    logBox->show();
    logBox->raise();  // stays on top of the main window, also where no window manager says so
  }
  // Asked again while the main window was being framed: no loop to end is running yet.
  if (!pump.Terminated()) QApplication::exec();
  // The log and statistics windows show models the main window's hub owns: they go first.
  form1->AttachWindows(nullptr, nullptr, nullptr);
  form1->AttachDialogs(nullptr, nullptr);
  calDlg.reset();
  setupDlg.reset();
  wfSelect.reset();
  logBox.reset();
  statWin.reset();
  form1.reset();
  return 0;
}
