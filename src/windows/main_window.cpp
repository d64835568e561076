// The main window's controls, its start-up and shutdown, and its own handlers.
#include "windows/main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <filesystem>

#include "app/frequency_entry.h"
#include "app/problem_report.h"
#include "app/settings.h"
#include "app/settings_file.h"
#include "app/setup_apply.h"
#include "app/start_up.h"
#include "app/window_placement.h"
#include "display/waterfall_controls.h"
#include "link/compensation.h"
#include "platform/clock_text.h"
#include "platform/contrast.h"
#include "platform/port_map.h"
#include "platform/program_version.h"
#include "platform/text_colour.h"
#include "windows/calibration_dialog.h"
#include "windows/ionogram_window.h"
#include "windows/log_window.h"
#include "windows/port_devices.h"
#include "windows/setup_dialog.h"
#include "windows/sounder_dialog.h"
#include "windows/sounders_window.h"
#include "windows/stat_window.h"
#include "windows/waterfall_select.h"
#include "windows/waterfall_window.h"

namespace zelvoran {
namespace {

// Qt's parent owns the label, so callers keep plain pointers and delete nothing. The geometry is
// set by hand, as no layout manages these children.
QLabel* MakeLabel(QWidget* parent, const char* text, int left, int top, int width, int height) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  label->setGeometry(left, top, width, height);
  return label;
}

ReadoutBox* MakeReadOnlyBox(QWidget* parent, const char* text, int left, int top, int width) {
  auto* box = new ReadoutBox(QString::fromUtf8(text), parent);
  box->setGeometry(left, top, width, 24);
  // The box can still take the focus for a moment; eventFilter sees the FocusIn and passes it to
  // FreqEdit. That needs the installEventFilter calls in BuildControls.
  box->setFocusPolicy(Qt::ClickFocus);  // not a tab stop; a click hands the focus on
  box->setCursor(Qt::ArrowCursor);
  return box;
}

// The readouts are set once a second, mostly to what they already show; a box lays its text
// out only when it changes.
void ShowText(ReadoutBox* box, const std::string& text) {
  box->setText(QString::fromStdString(text));
}

// The two PPS labels size themselves to their text; the other labels are fixed.
void ShowSized(QLabel* label, const std::string& text) {
  const QString shown = QString::fromStdString(text);
  // Unchanged text leaves early and spares the resize and repaint, since these setters can be
  // called with the same value many times.
  if (label->text() == shown) return;
  label->setText(shown);
  label->adjustSize();
}

}  // namespace

// Members are built in the order the class declares them, not the order of this list. receiver_
// and ticks_ have to stay declared ahead of loader_ and linkWatch_, which are given references to
// them or to the receiver's state.
TForm1::TForm1(SerialPorts& ports, QtMessagePump& pump, MessageBoxes& boxes, Dialogs& dialogs,
               const AppPaths& paths)
    : pump_(pump),
      settingsFile_(paths.settingsFile),
      stateFolder_(paths.stateDir),
      ionogramFolder_(paths.stateDir + "ionograms"),
      boxes_(boxes),
      dialogs_(dialogs),
      receiver_(ports, pump, *this),
      loader_(receiver_.state(), ports, pump, ticks_),
      linkWatch_(
          receiver_, boxes,
          {[this] { return downloading_ || destroyed_ || pump_.Terminated(); },
           [this] { ResumeLink(true); }, [this](std::string_view com) { return DeviceOf(com); },
           [this](const std::string& text) { ShowDeviceNotice(text); }}),
      help_(paths.dataDir + kHelpFileName, this) {
  // Set before FormCreate and kept for later: LoadFileName and LoadCatalogue put file names
  // straight after this string, with no separator added between them.
  receiver_.state().ProgramDir = paths.dataDir;
  FormCreate();
  BuildControls();
  BuildMenu();
}

// The body runs while the members are still alive, so FormDestroy can use the receiver, the loader
// and the waterfall windows.
TForm1::~TForm1() {
  FormDestroy();
}

void TForm1::BuildControls() {
  const ReceiverState& s = receiver_.state();
  setWindowTitle(QString::fromStdString("Chirp Beacons " + s.StationName));
  resize(689, 485);
  QFont systemFont = font();
  // A pixel size, not a point size, keeps the text in step with the control boxes below, whose
  // positions and sizes are fixed in pixels.
  systemFont.setPixelSize(13);
  setFont(systemFont);
  auto* client = new QWidget(this);
  // A plain child widget leaves its background to its parent; without the fill the Dark role set
  // next would not be seen.
  client->setAutoFillBackground(true);
  client->setBackgroundRole(QPalette::Dark);  // the application-workspace colour
  setCentralWidget(client);

  // Clear of the time box below it, which repaints every second.
  utclabel = MakeLabel(client, "UTC", 26, 0, 30, 16);
  utclabel->setAlignment(Qt::AlignHCenter);
  TimeEdit = MakeReadOnlyBox(client, " NO EVM", 8, 16, 73);
  QFont bold = systemFont;
  bold.setBold(true);
  TimeEdit->setFont(bold);
  FreqLabel = MakeLabel(client, "USB Frequency kHz", 90, 0, 137, 16);
  // Made with its text, so that it is laid out once.
  FreqEdit = new QLineEdit(
      s.UsbFrequency > 0 ? QString::fromStdString(FrequencyText(s)) : QString(), client);
  FreqEdit->setGeometry(118, 16, 73, 24);
  FreqEdit->setToolTip(QStringLiteral("ENTER updates Freq"));
  FreqEdit->setFocusPolicy(Qt::StrongFocus);
  dBLabel = MakeLabel(client, "Level dB", 240, 0, 65, 16);
  dBEdit = MakeReadOnlyBox(client, "00.00", 244, 16, 49);
  Label1 = MakeLabel(client, "", 310, 17, 91, 16);
  Label2 = MakeLabel(client, "", 434, 17, 79, 16);
  // On the workspace colour a theme's label text can be pale on pale.
  const QColor text = ReadableTextOn(client->palette().color(QPalette::Dark));
  for (QLabel* label : {utclabel, FreqLabel, dBLabel, Label1, Label2}) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, text);
    label->setPalette(palette);
    // With no role set, Qt picks a foreground to contrast with the background role inherited from
    // the parent, which is Dark here. The colour just stored under WindowText would then go
    // unused.
    label->setForegroundRole(QPalette::WindowText);
  }

  // One filter serves three controls and tells them apart by pointer: FocusIn matters for the two
  // readouts, KeyPress for the frequency box.
  TimeEdit->installEventFilter(this);
  dBEdit->installEventFilter(this);
  FreqEdit->installEventFilter(this);
  // Red marks typed text not yet applied: a key that moves on (Tab) changes nothing.
  connect(FreqEdit, &QLineEdit::textEdited, this, [this] { SetTextColour(FreqEdit, Qt::red); });
}

void TForm1::BuildMenu() {
  File1 = menuBar()->addMenu(QStringLiteral("&File"));
  // The Reboot entry is enabled or greyed each time the menu opens, so a change made in Setup
  // shows without further wiring.
  connect(File1, &QMenu::aboutToShow, this, &TForm1::File1Click);
  Reboot1 = File1->addAction(QStringLiteral("&Reboot EVM"));
  connect(Reboot1, &QAction::triggered, this, &TForm1::Reboot1Click);
  Quit1 = File1->addAction(QStringLiteral("&Quit"));
  connect(Quit1, &QAction::triggered, this, &TForm1::Quit1Click);
  Setup1 = menuBar()->addAction(QStringLiteral("&Setup"));
  connect(Setup1, &QAction::triggered, this, &TForm1::Setup1Click);
  Window1 = menuBar()->addMenu(QStringLiteral("&Window"));
  ChirpLog1 = Window1->addAction(QStringLiteral("&Chirp Log"));
  connect(ChirpLog1, &QAction::triggered, this, &TForm1::ChirpLog1Click);
  Calibrate1 = Window1->addAction(QStringLiteral("C&alibrate"));
  connect(Calibrate1, &QAction::triggered, this, &TForm1::Calibrate1Click);
  Waterfall1 = Window1->addAction(QStringLiteral("&Waterfall "));
  connect(Waterfall1, &QAction::triggered, this, &TForm1::Waterfall1Click);
  Statmenu = Window1->addAction(QStringLiteral("&Statistics"));
  connect(Statmenu, &QAction::triggered, this, &TForm1::StatmenuClick);
  Sounders1 = Window1->addAction(QStringLiteral("S&ounders"));
  connect(Sounders1, &QAction::triggered, this, &TForm1::Sounders1Click);
  Ionograms1 = Window1->addAction(QStringLiteral("&Ionograms"));
  connect(Ionograms1, &QAction::triggered, this, &TForm1::Ionograms1Click);
  Window1->addSeparator();
  StayOnTop1 = Window1->addAction(QStringLiteral("Stay on &Top"));
  StayOnTop1->setCheckable(true);
  // setChecked does not emit triggered, so putting the saved state in the menu does not run
  // StayOnTop1Click.
  StayOnTop1->setChecked(receiver_.state().StayOnTop);
  connect(StayOnTop1, &QAction::triggered, this, &TForm1::StayOnTop1Click);
  Help1 = menuBar()->addAction(QStringLiteral("&Help"));
  connect(Help1, &QAction::triggered, this, &TForm1::Help1Click);
  About1 = menuBar()->addAction(QStringLiteral("&About"));
  connect(About1, &QAction::triggered, this, &TForm1::About1Click);
}

// Runs before BuildControls, while the control pointers are still null, so nothing started here
// may call back into the time, level or PPS setters.
void TForm1::FormCreate() {
  RemoveStaleSettingsWrite(settingsFile_);
  StartReceiver(receiver_, settingsFile_, ComputerClockText());
}

void TForm1::FinishStart() {
  if (started_) return;
  // Set before the work, not after. Download pumps messages, so a second call arriving meanwhile
  // returns at once. From here on Waterfalls makes windows, and FormDestroy will write the
  // pictures and table.
  started_ = true;
  ReceiverState& s = receiver_.state();
  LoadCatalogue();
  // Before the port opens: the first detection counts on the table and the pictures restored.
  for (const std::string& problem :
       stateFolder_.Restore(receiver_, QDateTime::currentMSecsSinceEpoch())) {
    ReportProblem(problem);
  }
  if (!receiver_.OpenPort()) {
    ShowOpenFailure();
  }
  // A negative CommId means no open port, and then both the download and the stream are skipped.
  // With a port, BootOnStart decides whether the board is loaded first; a failed load is told, and
  // the start goes on.
  if (s.CommId >= 0) {
    if (s.BootOnStart) {
      const int16_t code = Download();
      if (code > 0) boxes_.ErrorBox(LoadResultText(code) + " (zelvoran.cld)");
    } else {
      Reboot1->setEnabled(false);
    }
    receiver_.StartStream(this);  // 19200 baud whatever the download's outcome
  }
  SendSettingsToEvm();
  linkWatch_.Start();
  // The timer starts whether or not a port opened, so a run without a board still has its settings
  // and pictures kept. QTimer counts in milliseconds, hence the factor of 1000.
  keepTimer_ = new QTimer(this);
  connect(keepTimer_, &QTimer::timeout, this, &TForm1::KeepNight);
  keepTimer_->start(kStateKeepSeconds * 1000);
  StartIonogramOrders();
}

void TForm1::KeepNight() {
  // Window places go into the state first, so that a window moved since the last keep counts as a
  // change when the settings are compared.
  NoteWindowPlaces();
  const auto error = WriteSettingsFile(receiver_, settingsFile_, WriteWhen::kIfChanged);
  // Compared with the last keep's message: the same failure on ten keeps running is reported once.
  // A different message is reported, and so is the same one after a keep that succeeded, because
  // success stores an empty string.
  if (error && *error != lastSettingsProblem_) ReportProblem(*error);
  lastSettingsProblem_ = error.value_or("");
  for (const std::string& problem :
       stateFolder_.Keep(receiver_, QDateTime::currentMSecsSinceEpoch())) {
    ReportProblem(problem);
  }
}

// The box lists the first few faults; standard error has them all.
static std::string CatalogueProblemsText(const std::vector<std::string>& problems) {
  // With 11 problems the text lists 8 and ends with "... and 3 more"; with exactly 8 there is no
  // closing line.
  constexpr size_t kListed = 8;
  std::string text = "Some of the sounder catalogue is not used:";
  for (size_t i = 0; i < problems.size() && i < kListed; ++i) text += "\n" + problems[i];
  if (problems.size() > kListed) {
    text += "\n... and " + std::to_string(problems.size() - kListed) + " more";
  }
  return text;
}

void TForm1::LoadCatalogue() {
  // The user's file sits in the settings file's folder under the same name as the shipped one:
  // settings at /a/b/x give /a/b/ followed by kCatalogueFileName.
  const std::string userFile =
      (std::filesystem::path(settingsFile_).parent_path() / kCatalogueFileName).string();
  Catalogue& catalogue = receiver_.naming().catalogue();
  catalogue.Load(receiver_.state().ProgramDir + kCatalogueFileName, userFile);
  SayCatalogueProblems();
  // Made after the first load has been reported, so the callback has that load's faults to compare
  // with. On a change the faults are told first, then the open windows are renamed.
  catalogueWatch_ = std::make_unique<CatalogueWatch>(catalogue, [this] {
    SayCatalogueProblems();
    NamesChanged();
  });
}

void TForm1::SayCatalogueProblems() {
  const std::vector<std::string>& now = receiver_.naming().catalogue().Problems();
  // Only faults absent from the previous list are told. If the last list held faults 1 and 2 and
  // this one holds 2 and 3, just 3 is reported.
  std::vector<std::string> fresh;
  for (const std::string& problem : now) {
    if (std::find(saidCatalogueProblems_.begin(), saidCatalogueProblems_.end(), problem) ==
        saidCatalogueProblems_.end()) {
      fresh.push_back(problem);
    }
  }
  // The list is replaced, not added to, so a fault that was mended and comes back is told again.
  // It is stored before the box opens, so a file change handled while the box is up compares with
  // the current list.
  saidCatalogueProblems_ = now;
  if (fresh.empty()) return;
  for (const std::string& problem : fresh) ReportProblem(problem);
  boxes_.ErrorBox(CatalogueProblemsText(fresh));
}

// Refreshes the windows that exist and makes none. The Sounders window is redone here even when
// hidden, unlike in StatCellsChanged.
void TForm1::NamesChanged() {
  for (auto& box : waterfalls_) {
    if (box) box->NamesChanged();
  }
  if (statWin_ != nullptr) statWin_->ShowCells();
  if (soundersWin_) soundersWin_->ShowRows();
}

// The latest thing the board had to say stays at the foot of the window.
void TForm1::ShowDeviceNotice(const std::string& text) {
  statusBar()->showMessage(QString::fromStdString(receiver_.state().ComPortName + ": " + text));
}

void TForm1::ShowOpenFailure() {
  const std::string& com = receiver_.state().ComPortName;
  boxes_.ErrorBox(OpenFailureText(com, DeviceOf(com), receiver_.ports().LastOpenError(),
                                  receiver_.ports().LastOpenProblem()));
}

std::string TForm1::DeviceOf(std::string_view comName) const {
  return PortDevice(comName, settingsFile_);
}

// Called back by the link watch. The coefficients are loaded again whatever the flag says;
// reportCompensation decides only whether a problem with their file is shown.
void TForm1::ResumeLink(bool reportCompensation) {
  receiver_.ResumeLink(this);
  const CompensationResult result = LoadCompensation(receiver_.state(), receiver_.ports());
  if (reportCompensation) ReportCompensation(result);
}

bool TForm1::ReportCompensation(CompensationResult result) {
  // An empty text stands for nothing to tell, and then no box opens.
  const std::string text = CompensationProblemText(receiver_.state().CompFileName, result);
  if (!text.empty()) boxes_.PlainBox(text);
  return !text.empty();
}

std::string TForm1::LoadFileName() const {
  return receiver_.state().ProgramDir + kLoadFileName;
}

void TForm1::SendSettingsToEvm() {
  receiver_.SendSettings();
  ReportCompensation(LoadCompensation(receiver_.state(), receiver_.ports()));
}

// The loader pumps messages as it goes, so the status line shows each section as it leaves.
int16_t TForm1::Download() {
  // Covers the whole time LoadEvm pumps messages. While it is set, Reboot1Click and Setup1Click
  // return at once, and the first test handed to linkWatch_ answers true.
  downloading_ = true;
  statusBar()->showMessage(QStringLiteral("Downloading zelvoran.cld"));
  loader_.SetProgress([this](int sent, int sections) {
    statusBar()->showMessage(QString::fromStdString("Downloading zelvoran.cld: " +
                                                    DownloadProgressText(sent, sections)));
  });
  loader_.LoadEvm(LoadFileName(), 57600, true);
  // The callback belongs to this one download; clearing it leaves the loader without a lambda that
  // writes to the status bar.
  loader_.SetProgress({});
  downloading_ = false;
  const int16_t code = loader_.TakeLoadResult();
  statusBar()->showMessage(QString::fromStdString(
      code == kLoadSuccessful ? "zelvoran.cld downloaded, the board started"
                              : "zelvoran.cld not downloaded: " + LoadResultText(code)));
  return code;
}

void TForm1::Reboot1Click() {
  if (downloading_) return;
  if (receiver_.state().CommId < 0) {
    boxes_.ErrorBox("No COM port set");
    return;
  }
  // Decoding stops before the loader uses the port, so the download's traffic is not taken for
  // received data. StartStream below turns it on again, and only after a successful load, whereas
  // FinishStart starts the stream either way.
  receiver_.StopNotifications();
  const int16_t code = Download();
  if (code != 0) {
    boxes_.ErrorBox(LoadResultText(code) + " (zelvoran.cld)");
    return;  // the stream stays undecoded until a later reboot succeeds
  }
  receiver_.StartStream(this);
  SendSettingsToEvm();
}

void TForm1::FormDestroy() {
  if (destroyed_) return;
  destroyed_ = true;
  // The reset comes before ClosePort, while the port is still there to reach the board.
  loader_.ResetEvm();
  receiver_.ClosePort();
  // Null when FinishStart never ran. Stopping it keeps KeepNight from running again while an error
  // box below pumps messages.
  if (keepTimer_ != nullptr) keepTimer_->stop();
  NoteWindowPlaces();
  // Written even when nothing changed, unlike the running keep. A failure also gets a box, as no
  // later keep will try again.
  if (const auto error = WriteSettingsFile(receiver_, settingsFile_, WriteWhen::kAlways)) {
    ReportProblem(*error);
    boxes_.ErrorBox(*error);
  }
  // Ended before the last run's pictures and table were read: they stay as they are.
  if (!started_) return;
  for (const std::string& problem :
       stateFolder_.Keep(receiver_, QDateTime::currentMSecsSinceEpoch())) {
    ReportProblem(problem);
  }
  // Once these are reset MadeWaterfall gives null, so a late picture or label change finds no
  // window and does nothing. The early return above leaves none behind, since Waterfalls makes
  // none before started_ is set.
  for (auto& waterfall : waterfalls_) waterfall.reset();
}

// The pointers are borrowed, and null is allowed. If the windows go before the form, call this
// again with nulls first: FormDestroy asks for their positions through PlacedWindows.
void TForm1::AttachWindows(TStatWin* statWin, TLogBox* logBox, TWFselectDlg* wfSelect) {
  statWin_ = statWin;
  logBox_ = logBox;
  wfSelect_ = wfSelect;
}

void TForm1::AttachDialogs(TSetupDlg* setupDlg, TCalDlg* calDlg) {
  setupDlg_ = setupDlg;
  calDlg_ = calDlg;
}

// False until the dialog has been made by CalibrationDialog or attached; asking does not make it.
bool TForm1::CalibrationShowing() const {
  return calDlg_ != nullptr && calDlg_->Showing();
}

void TForm1::ShowDetectedTime(long double fraction) {
  if (calDlg_ != nullptr) calDlg_->ShowDetectedTime(fraction);
}

void TForm1::ShowDetectionTime(long double detectTime) {
  if (calDlg_ != nullptr) calDlg_->ShowDetectionTime(receiver_.stats(), detectTime);
}

// setupDlg_ is the pointer in use, whether attached or made here; ownSetupDlg_ holds just the one
// made here. A dialog attached beforehand therefore keeps this one from being made. The
// calibration and waterfall choosers work the same way.
TSetupDlg* TForm1::SetupDialog() {
  if (setupDlg_ == nullptr) {
    ownSetupDlg_ =
        std::make_unique<TSetupDlg>([this](const std::string& com) { return DeviceOf(com); }, this,
                                    [] { return ListDevices("/dev", SerialPortAnswers); });
    setupDlg_ = ownSetupDlg_.get();
  }
  return setupDlg_;
}

TCalDlg* TForm1::CalibrationDialog() {
  if (calDlg_ == nullptr) {
    ownCalDlg_ = std::make_unique<TCalDlg>(receiver_.state(), this);
    calDlg_ = ownCalDlg_.get();
  }
  return calDlg_;
}

TWFselectDlg* TForm1::WaterfallSelect() {
  if (wfSelect_ == nullptr) {
    ownWfSelect_ = std::make_unique<TWFselectDlg>(
        [this](int i) -> const Waterfall& { return receiver_.waterfall(i); },
        receiver_.state().SelectedWaterfall, this);
    wfSelect_ = ownWfSelect_.get();
  }
  return wfSelect_;
}

TSoundersWin* TForm1::SoundersWindow() {
  if (!soundersWin_) {
    // The callback looks up soundersWin_ when it is called. Capturing the pointer now would store
    // null, because it is assigned only after the window is built.
    soundersWin_ = std::make_unique<TSoundersWin>(
        receiver_.naming(), receiver_.stats(), boxes_,
        [this](const std::string& caption, const SounderEntry& start) {
          return AskSounder(caption, start, soundersWin_.get());
        });
  }
  return soundersWin_.get();
}

TWfallBox* TForm1::Waterfalls(int i) {
  // The index is not checked: callers must pass 0 to kWaterfalls - 1.
  auto& box = waterfalls_[static_cast<size_t>(i)];
  // Gives null before FinishStart, so a caller that may run that early must test the result.
  if (box || !started_) return box.get();
  box = std::make_unique<TWfallBox>(receiver_.waterfall(i), dialogs_, boxes_, &receiver_.naming());
  // With the main window at (100, 100), window 2 starts at x = 100 + 22 + 44 = 166 and y = 100 +
  // 80 + 36 = 216, unless the settings hold a place for it.
  const ReceiverState& s = receiver_.state();
  // A cascade down and to the right of the main window, as the form had them.
  QPoint at(x() + 22 + 22 * i, y() + 80 + 18 * i);
  if (const auto& placed = s.Places[static_cast<size_t>(kFirstWaterfallPlace + i)]) {
    // Taken from the main window because a box not yet shown has no frame to measure. A 700 by 520
    // frame around a 689 by 485 window gives 11 by 35 to add to the box.
    const QSize border = frameGeometry().size() - size();  // the window manager's frame
    at = HeldOnScreen(screen()->availableGeometry(), QPoint(placed->left, placed->top),
                      box->size() + border);
  }
  box->move(at);
  if (!s.StayOnTop) box->setWindowFlag(Qt::WindowStaysOnTopHint, false);
  return box.get();
}

void TForm1::Setup1Click() {
  if (downloading_) return;
  ReceiverState& s = receiver_.state();
  TSetupDlg* setup = SetupDialog();
  setup->Fill(FillSetup(s));
  // 1 is QDialog::Accepted; on any other result the values in the dialog are dropped.
  if (setup->exec() != 1) return;
  // ApplySetup is handed the settings file to write, so the places have to be current in the state
  // first.
  NoteWindowPlaces();
  const SetupOutcome outcome =
      ApplySetup(receiver_, setup->Values(),
                 ChangedDevices(setup->FilledDevices(), setup->Devices()), settingsFile_, this);
  setWindowTitle(QString::fromStdString("Chirp Beacons " + s.StationName));
  NamesChanged();  // the station's position may have moved
  if (outcome.writeError) {
    ReportProblem(*outcome.writeError);
    boxes_.ErrorBox(*outcome.writeError);
  }
  ReportCompensation(outcome.compensation);
  if (!outcome.portChanged) return;
  linkWatch_.Forget();  // the port chosen now is the one wanted
  if (!outcome.portOpened) ShowOpenFailure();
}

// Built afresh on each call from the windows that exist now. The Sounders window is not in it, so
// its place is not remembered and Stay on Top does not reach it.
std::vector<std::pair<QWidget*, PlacedWindow>> TForm1::PlacedWindows() {
  std::vector<std::pair<QWidget*, PlacedWindow>> windows;
  if (logBox_ != nullptr) windows.emplace_back(logBox_, kLogPlace);
  if (statWin_ != nullptr) windows.emplace_back(statWin_, kStatPlace);
  if (ionogramWin_) windows.emplace_back(ionogramWin_.get(), kIonogramPlace);
  for (int i = 0; i < kWaterfalls; ++i) {
    if (TWfallBox* box = MadeWaterfall(i)) {
      // Relies on the waterfall places following one another in PlacedWindow, in the same order as
      // the indexes.
      windows.emplace_back(box, static_cast<PlacedWindow>(kFirstWaterfallPlace + i));
    }
  }
  return windows;
}

void TForm1::NoteWindowPlaces() {
  auto& places = receiver_.state().Places;
  // While the main window is hidden, the place noted earlier stands.
  if (isVisible()) places[kMainPlace] = WindowPlace{x(), y(), true};
  for (const auto& [window, place] : PlacedWindows()) {
    // A window never shown has no place of its own yet.
    if (window->isVisible() || places[place]) {
      // A window closed after it once had a place keeps its position but is marked not shown, so
      // the next run leaves it closed.
      places[place] = WindowPlace{window->x(), window->y(), window->isVisible()};
    }
  }
}

void TForm1::ShowWindowsWherePlaced() {
  const ReceiverState& s = receiver_.state();
  const QRect screen = this->screen()->availableGeometry();
  const QSize border = frameGeometry().size() - size();  // the window manager's frame
  // Windows that were open are made before PlacedWindows is called below; one made later would be
  // missing from that list and stay unplaced. The waterfalls also need FinishStart to have run.
  if (s.Places[kIonogramPlace] && s.Places[kIonogramPlace]->shown) IonogramWindow();
  // The waterfall windows the last run left open; the others are made when first wanted.
  for (int i = 0; i < kWaterfalls; ++i) {
    const auto& placed = s.Places[static_cast<size_t>(kFirstWaterfallPlace + i)];
    if (placed && placed->shown) Waterfalls(i);
  }
  for (const auto& [window, place] : PlacedWindows()) {
    // Done before show, because changing the flag on a visible window would hide it.
    if (!s.StayOnTop) window->setWindowFlag(Qt::WindowStaysOnTopHint, false);
    const auto& placed = s.Places[place];
    if (placed) {
      window->move(
          HeldOnScreen(screen, QPoint(placed->left, placed->top), window->size() + border));
    }
    // Without a place of its own, the log window shows from the start, the others do not.
    if (placed ? placed->shown : place == kLogPlace) {
      // Without taking the keyboard from the main window's frequency box; shown later from
      // the menu, a window is activated as any window is.
      window->setAttribute(Qt::WA_ShowWithoutActivating);
      window->show();
      window->setAttribute(Qt::WA_ShowWithoutActivating, false);
      window->raise();
    }
  }
}

void TForm1::StayOnTop1Click() {
  // Windows made later read this state when they are created; the loop below deals with those
  // already made.
  receiver_.state().StayOnTop = StayOnTop1->isChecked();
  for (const auto& [window, place] : PlacedWindows()) {
    // A window whose flags change is hidden by Qt: it comes back where it stood.
    const bool shown = window->isVisible();
    const QPoint at = window->pos();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, StayOnTop1->isChecked());
    window->move(at);
    if (shown) window->show();
  }
}

void TForm1::Calibrate1Click() {
  CalibrationDialog()->exec();
}

void TForm1::WaterfallPictureChanged(int index) {
  // Uses MadeWaterfall, not Waterfalls, so new picture data does not create a window nobody asked
  // for.
  if (TWfallBox* box = MadeWaterfall(index)) box->PictureChanged();
}

void TForm1::WaterfallNextLabel(int index, const std::string& text) {
  if (TWfallBox* box = MadeWaterfall(index)) box->NextLabelChanged(text);
}

void TForm1::SetTimeText(const std::string& text) {
  ShowText(TimeEdit, text);
}

void TForm1::SetLevelText(const std::string& text) {
  ShowText(dBEdit, text);
}

void TForm1::SetPpsLevelText(const std::string& text) {
  ShowSized(Label1, text);
}

void TForm1::SetPpsTimingText(const std::string& text) {
  ShowSized(Label2, text);
}

void TForm1::LogLineAdded(const std::string&) {
  // The line itself is not passed on; the log window is told to show its lines again.
  if (logBox_ != nullptr) logBox_->ShowLines();
}

void TForm1::SetLogCaption(const std::string& caption) {
  if (logBox_ != nullptr) logBox_->SetCaption(caption);
}

// The failure is found while a received block is being decoded: the box waits until that
// is done, so that its message loop cannot decode newer bytes in the middle of it.
void TForm1::LogFileFailed(const std::string& error) {
  // The text is copied into the lambda, as the caller's reference may be gone when the timer
  // fires. With this as context, Qt drops the call if the form is destroyed first.
  QTimer::singleShot(0, this, [this, error] { boxes_.ErrorBox(error); });
}

void TForm1::SetStatCaption(const std::string& caption) {
  if (statWin_ != nullptr) statWin_->SetCaption(caption);
}

void TForm1::StatCellsChanged() {
  if (statWin_ != nullptr) statWin_->ShowCells();
  // A hidden Sounders window is skipped, which costs nothing: Sounders1Click fills the rows again
  // before showing it.
  if (soundersWin_ && soundersWin_->isVisible()) soundersWin_->ShowRows();
}

void TForm1::WMCommNotify(uint16_t notification) {
  receiver_.WMCommNotify(notification);
}

void TForm1::File1Click() {
  Reboot1->setEnabled(receiver_.state().BootOnStart);
}

void TForm1::Quit1Click() {
  // Asks the pump to stop and saves nothing itself; the final writing is done by FormDestroy when
  // the form is destroyed.
  pump_.Terminate();
}

// Shows a window and brings it to the front.
static void Present(QWidget* window) {
  // The log and statistics windows may not be attached, in which case their menu entries do
  // nothing.
  if (window == nullptr) return;
  window->show();
  window->raise();
  window->activateWindow();
}

void TForm1::ChirpLog1Click() {
  Present(logBox_);
}

void TForm1::StatmenuClick() {
  Present(statWin_);
}

void TForm1::Sounders1Click() {
  TSoundersWin* sounders = SoundersWindow();
  sounders->ShowRows();
  Present(sounders);
}

void TForm1::Waterfall1Click() {
  if (WaterfallSelect()->exec() != 1) return;
  const int16_t selected = receiver_.state().SelectedWaterfall;
  // The selection is used as an array index, so -1 or kWaterfalls itself opens nothing.
  if (selected >= 0 && selected < kWaterfalls) Present(Waterfalls(selected));
}

void TForm1::OpenWaterfallFor(uint16_t period, long double phase) {
  const SounderWaterfall chosen =
      SetWaterfallToSounder([this](int i) -> Waterfall& { return receiver_.waterfall(i); },
                            receiver_.state().Periods, period, phase);
  // A negative index means no waterfall could be set, with the reason in refusal; no window is
  // made or raised then.
  if (chosen.index < 0) {
    boxes_.ErrorBox("No waterfall for this sounder: " + chosen.refusal);
    return;
  }
  // The window may have been made earlier with other settings, so it is told to show the new ones
  // before it comes to the front. Waterfalls would give null here before FinishStart.
  Waterfalls(chosen.index)->ShowChirpSettings();
  Present(Waterfalls(chosen.index));
}

void TForm1::Help1Click() {
  help_.ShowContents();
  if (!help_.JumpTo("contents")) boxes_.ErrorBox("There is no Help available");
}

void TForm1::About1Click() {
  boxes_.InformationBox(
      "Chirp sounder receiver for DSP56002EVM\r"
      "Zelvoran " +
      std::string(ProgramVersion()) + ", by its developers\r" + "December 2026\r" +
      "Settings file: " + settingsFile_ + "\r");
}

void TForm1::FreqEditKeyPress(QKeyEvent* key, bool& handled) {
  // Key_Enter is the one on the numeric keypad.
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    const FrequencyEntry entry = ApplyFrequency(receiver_.state(), FreqEdit->text().toStdString());
    // The box shows the frequency in force, so it is no longer text waiting to be taken.
    SetTextColour(FreqEdit, Qt::black);
    // setText does not emit textEdited, so the box is not turned red again. On a refusal this
    // replaces the typed text as well.
    FreqEdit->setText(QString::fromStdString(entry.text));
    handled = true;
    // Comes last, so the box already shows the frequency in force while the message is open.
    if (!entry.accepted) boxes_.ErrorBox("Frequency refused: " + entry.refusal);
  }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == TimeEdit || watched == dBEdit) && event->type() == QEvent::FocusIn) {
    FreqEdit->setFocus();  // the read-only boxes never keep the focus
    // False lets the readout finish handling its own focus event.
    return false;
  }
  if (watched == FreqEdit && event->type() == QEvent::KeyPress) {
    bool handled = false;
    FreqEditKeyPress(static_cast<QKeyEvent*>(event), handled);
    // True keeps Return and Enter from the line edit; for other keys it is false, so typing works
    // as usual.
    return handled;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Closing the window by its frame takes the same way out as the Quit entry.
  Quit1Click();
  event->accept();
}

}  // namespace zelvoran
