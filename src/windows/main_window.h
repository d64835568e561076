// The main window: time, level and PPS boxes, the frequency entry and the menus. It owns the
// receiver hub and the port for the whole run.
#pragma once

#include <QMainWindow>
#include <array>
#include <memory>
#include <string>

#include "app/link_watch.h"
#include "app/receiver.h"
#include "app/state_folder.h"
#include "catalogue/catalogue_watch.h"
#include "link/compensation.h"
#include "link/evm_loader.h"
#include "platform/app_paths.h"
#include "platform/comm.h"
#include "platform/dialogs.h"
#include "platform/message_boxes.h"
#include "platform/qt_message_pump.h"
#include "platform/ticks.h"
#include "widgets/help_viewer.h"
#include "widgets/readout_box.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QTimer;

namespace zelvoran {

class TCalDlg;
class TIonogramWin;
class TLogBox;
class TSetupDlg;
class TStatWin;
class TSoundersWin;
class TWFselectDlg;
class TWfallBox;

class TForm1 : public QMainWindow, public ReceiverView, public CommNotifySink {
  Q_OBJECT

 public:
  // Builds the controls and reads the settings; FinishStart does the rest.
  TForm1(SerialPorts& ports, QtMessagePump& pump, MessageBoxes& boxes, Dialogs& dialogs,
         const AppPaths& paths);
  // Runs FormDestroy.
  ~TForm1() override;

  // Once the main window is shown: the catalogue, the last run's pictures and table, the
  // waterfall windows, then the port. Once only.
  void FinishStart();

  Receiver& receiver() { return receiver_; }
  // The windows created after the main window, which it shows and feeds.
  void AttachWindows(TStatWin* statWin, TLogBox* logBox, TWFselectDlg* wfSelect);
  // Dialogs of the caller's in place of those the main window makes when first opened.
  void AttachDialogs(TSetupDlg* setupDlg, TCalDlg* calDlg);
  // The catalogue or the station's position changed: every window that names sounders
  // names them anew.
  void NamesChanged();
  // A waterfall window, made the first time it is wanted (once FinishStart has run): cascaded
  // from the main window, or where the last run left it.
  TWfallBox* Waterfalls(int i);

  // The windows where the settings file says they stood, on the screen, shown as they were;
  // the others where they start. Once the main window is shown and framed.
  void ShowWindowsWherePlaced();
  // Where each window stands now, into the state the settings file is written from; done
  // before the log and statistics windows go.
  void NoteWindowPlaces();
  // The settings file when it would change, and the pictures and the table that changed:
  // at least every kStateKeepSeconds while running, so a power cut loses little.
  void KeepNight();

  // ReceiverView
  void SetTimeText(const std::string& text) override;
  void SetLevelText(const std::string& text) override;
  void SetPpsLevelText(const std::string& text) override;
  void SetPpsTimingText(const std::string& text) override;
  void LogLineAdded(const std::string& line) override;
  void SetLogCaption(const std::string& caption) override;
  void LogFileFailed(const std::string& error) override;
  void SetStatCaption(const std::string& caption) override;
  void StatCellsChanged() override;
  bool CalibrationShowing() const override;
  void ShowDetectedTime(long double fraction) override;
  void ShowDetectionTime(long double detectTime) override;
  void WaterfallPictureChanged(int index) override;
  void WaterfallNextLabel(int index, const std::string& text) override;

  // CommNotifySink
  void WMCommNotify(uint16_t notification) override;

  // Menu handlers.
  void File1Click();
  void Reboot1Click();
  void Quit1Click();
  void ChirpLog1Click();
  void StatmenuClick();
  void Sounders1Click();
  void Ionograms1Click();
  void Waterfall1Click();
  void Setup1Click();
  void Calibrate1Click();
  void StayOnTop1Click();
  void Help1Click();
  void About1Click();
  // Shows a waterfall at a sounder's period and chirp time (a statistics row), or says why
  // none can.
  void OpenWaterfallFor(uint16_t period, long double phase);

  ReadoutBox* TimeEdit = nullptr;
  QLineEdit* FreqEdit = nullptr;
  ReadoutBox* dBEdit = nullptr;
  QLabel* utclabel = nullptr;
  QLabel* FreqLabel = nullptr;
  QLabel* dBLabel = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QMenu* File1 = nullptr;
  QAction* Reboot1 = nullptr;
  QAction* Quit1 = nullptr;
  QAction* Setup1 = nullptr;
  QMenu* Window1 = nullptr;
  QAction* ChirpLog1 = nullptr;
  QAction* Calibrate1 = nullptr;
  QAction* Waterfall1 = nullptr;
  QAction* Statmenu = nullptr;
  QAction* Sounders1 = nullptr;
  QAction* Ionograms1 = nullptr;
  QAction* StayOnTop1 = nullptr;
  QAction* Help1 = nullptr;
  QAction* About1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // The settings read and the models started, before the controls and menus are made with
  // what they show.
  void FormCreate();
  void BuildControls();
  void BuildMenu();
  // The shipped catalogue and the user's beside the settings file, read and watched.
  void LoadCatalogue();
  // What is wrong with the catalogue's files, on standard error and in one box; each fault
  // once, until the files change.
  void SayCatalogueProblems();
  void FormDestroy();
  void FreqEditKeyPress(QKeyEvent* key, bool& handled);
  // Gain, threshold, PPS polarity and the compensation coefficients to the board.
  void SendSettingsToEvm();
  // A port open again while running: stream, settings and coefficients, no download.
  void ResumeLink(bool reportCompensation);
  // "Compensation file problem" with the file and why, when it did not open or read; true
  // when the box was shown.
  bool ReportCompensation(CompensationResult result);
  std::string DeviceOf(std::string_view comName) const;
  // The log, statistics and waterfall windows, each with its place in the settings.
  std::vector<std::pair<QWidget*, PlacedWindow>> PlacedWindows();
  // "Unable to open COM port", with the port, its device and why.
  void ShowOpenFailure();
  void ShowDeviceNotice(const std::string& text);
  std::string LoadFileName() const;
  // The ionograms: where they are (the port's out= folder, else the state folder's), the SDR
  // told every few seconds which sounders of the table to follow, and their window, made the
  // first time it is wanted; while it has none to show, why none has come.
  std::string IonogramFolder() const;
  QString IonogramsAwaited() const;
  void StartIonogramOrders();
  void SendIonogramOrders();
  TIonogramWin* IonogramWindow();
  // The dialogs and the Sounders window, made the first time they are opened.
  TSetupDlg* SetupDialog();
  TCalDlg* CalibrationDialog();
  TWFselectDlg* WaterfallSelect();
  TSoundersWin* SoundersWindow();
  // A waterfall window once it is made; null before.
  TWfallBox* MadeWaterfall(int i) const { return waterfalls_[static_cast<size_t>(i)].get(); }

  QtMessagePump& pump_;
  std::string settingsFile_;
  StateFolder stateFolder_;
  std::string ionogramFolder_;
  QTimer* keepTimer_ = nullptr;
  std::string lastSettingsProblem_;  // told once while the running keep keeps failing
  MessageBoxes& boxes_;
  Dialogs& dialogs_;
  Receiver receiver_;
  ClockTicks ticks_;
  EvmLoader loader_;
  LinkWatch linkWatch_;
  std::array<std::unique_ptr<TWfallBox>, kWaterfalls> waterfalls_;
  TWFselectDlg* wfSelect_ = nullptr;
  TSetupDlg* setupDlg_ = nullptr;
  TCalDlg* calDlg_ = nullptr;
  HelpViewer help_;
  TStatWin* statWin_ = nullptr;
  TLogBox* logBox_ = nullptr;
  std::unique_ptr<TSetupDlg> ownSetupDlg_;
  std::unique_ptr<TCalDlg> ownCalDlg_;
  std::unique_ptr<TWFselectDlg> ownWfSelect_;
  std::unique_ptr<TSoundersWin> soundersWin_;
  std::unique_ptr<TIonogramWin> ionogramWin_;
  std::unique_ptr<CatalogueWatch> catalogueWatch_;
  std::vector<std::string> saidCatalogueProblems_;
  bool started_ = false;  // FinishStart has run
  bool destroyed_ = false;
  bool downloading_ = false;  // the loader pumps messages: no second download, no port change
  // Downloads zelvoran.cld, showing how far it has come and how it ended; the result code.
  int16_t Download();
};

}  // namespace zelvoran
