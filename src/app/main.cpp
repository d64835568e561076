// Program entry: the application, the serial layer and the windows, then the message loop.
#include <QApplication>
#include <QStandardPaths>
#include <memory>

#include "app/main_window.h"
#include "app/port_devices.h"
#include "app/settings.h"
#include "app/setup_dialog.h"
#include "display/log_window.h"
#include "display/waterfall_select.h"
#include "platform/app_paths.h"
#include "platform/port_map.h"
#include "platform/program_version.h"
#include "platform/qt_dialogs.h"
#include "platform/qt_message_boxes.h"
#include "platform/qt_message_pump.h"
#include "platform/quit_signals.h"
#include "platform/regional.h"
#include "stats/calibration_dialog.h"
#include "stats/stat_window.h"

// The software board's build defines ZELVORAN_SOFTWARE_BOARD; Setup then offers "dsp".
#ifdef ZELVORAN_SOFTWARE_BOARD
constexpr bool kSoftwareBoardBuilt = true;
#else
constexpr bool kSoftwareBoardBuilt = false;
#endif

int main(int argc, char** argv) {
  if (zelvoran::PrintVersionIfAsked(argc, argv, "zelvoran")) return 0;
  const zelvoran::AppPaths paths = zelvoran::FindAppPaths();
  if (zelvoran::PrintPathsIfAsked(argc, argv, paths)) return 0;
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
  auto setupDlg = std::make_unique<zelvoran::TSetupDlg>(
      [settingsFile](const std::string& com) { return zelvoran::PortDevice(com, settingsFile); },
      [] {
        return zelvoran::ListDevices("/dev", zelvoran::SerialPortAnswers, kSoftwareBoardBuilt);
      });
  auto statWin = std::make_unique<zelvoran::TStatWin>(
      receiver.stats(), dialogs, boxes,
      zelvoran::StatReportSource{[&] { return form1->windowTitle().toStdString(); },
                                 [&] { return receiver.state().PpsTime; },
                                 [&] { return receiver.state().UsbFrequency; }});
  auto logBox = std::make_unique<zelvoran::TLogBox>(receiver.log(), dialogs, boxes);
  auto wfSelect = std::make_unique<zelvoran::TWFselectDlg>(
      [&](int i) -> const zelvoran::Waterfall& { return receiver.waterfall(i); },
      receiver.state().SelectedWaterfall);
  auto calDlg = std::make_unique<zelvoran::TCalDlg>(receiver.state());
  form1->AttachWindows(statWin.get(), logBox.get(), wfSelect.get());
  form1->AttachDialogs(setupDlg.get(), calDlg.get());
  logBox->show();

  // Start-up may have been asked to end: then the shutdown follows at once.
  if (!pump.Terminated()) {
    form1->show();
    logBox->raise();  // stays on top of the main window, also where no window manager says so
    QApplication::exec();
  }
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
