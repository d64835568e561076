// Under a real X server with a window manager: every dialog, file dialog, message box and the
// help window comes up as the active window, above the window it was asked from and above
// the windows that stay on top.
#include <xcb/xcb.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFileDialog>
#include <QGuiApplication>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

#include "support/temp_dir.h"
#include "widgets/qt_dialogs.h"
#include "widgets/qt_message_boxes.h"
#include "windows/log_window.h"
#include "windows/main_window.h"
#include "windows/port_devices.h"
#include "windows/stat_window.h"
#include "windows/waterfall_window.h"

using namespace zelvoran;

namespace {

// The window manager's view, read from the root window's properties.
class WindowManagerView {
 public:
  WindowManagerView() {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    connection_ = x11 != nullptr ? x11->connection() : nullptr;
    if (connection_ == nullptr) return;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
    stacking_ = Atom("_NET_CLIENT_LIST_STACKING");
    active_ = Atom("_NET_ACTIVE_WINDOW");
    check_ = Atom("_NET_SUPPORTING_WM_CHECK");
  }
  // An X server whose window manager has announced itself.
  bool Usable() const { return connection_ != nullptr && !Windows(check_).empty(); }

  // Managed windows, bottom first.
  std::vector<xcb_window_t> Stacking() const { return Windows(stacking_); }
  xcb_window_t Active() const {
    const auto windows = Windows(active_);
    return windows.empty() ? 0 : windows.front();
  }

 private:
  xcb_atom_t Atom(const char* name) const {
    auto cookie = xcb_intern_atom(connection_, 0, static_cast<uint16_t>(strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(connection_, cookie, nullptr), &free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  }
  std::vector<xcb_window_t> Windows(xcb_atom_t property) const {
    auto cookie = xcb_get_property(connection_, 0, root_, property, XCB_ATOM_WINDOW, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(connection_, cookie, nullptr), &free);
    if (!reply) return {};
    const auto* data = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    return {data, data + xcb_get_property_value_length(reply.get()) / 4};
  }

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t stacking_ = XCB_ATOM_NONE;
  xcb_atom_t active_ = XCB_ATOM_NONE;
  xcb_atom_t check_ = XCB_ATOM_NONE;
};

// The program's windows, wired as the program wires them, on the board stand-in.
struct Program {
  Program() {
    testing::WriteFile(dir.File("zelvoran.ini"), "[zelvoran]\ncomport=COM1\n\n[ports]\nCOM1=sim\n");
    testing::WriteFile(dir.File("ZELVORAN.HLP"),
                       "<html><body><a name=\"contents\"></a>Contents</body></html>");
    form = std::make_unique<TForm1>(ports, pump, boxes, dialogs, PortablePaths(dir.Dir()));
    form->FinishStart();
    boxes.SetFallbackOwner(form.get());
    dialogs.SetFallbackOwner(form.get());
    Receiver& receiver = form->receiver();
    // The setup, calibration and waterfall selection dialogs are the form's own, made when
    // first opened.
    stats = std::make_unique<TStatWin>(
        receiver.stats(), dialogs, boxes,
        StatReportSource{[] { return std::string(); }, [] { return -1.0L; }, [] { return 0; }},
        receiver.naming());
    log = std::make_unique<TLogBox>(receiver.log(), dialogs, boxes);
    form->AttachWindows(stats.get(), log.get(), nullptr);
    // Overlapping on purpose: the windows that stay on top lie over the screen's middle,
    // where the dialogs come up.
    form->move(0, 0);
    form->show();
    log->move(300, 100);
    log->show();
    stats->move(500, 200);
    stats->show();
    form->Waterfalls(0)->move(200, 300);
    form->Waterfalls(0)->show();
    // Mapped and stacked by the window manager before any dialog comes up.
    for (QWidget* w :
         {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(log.get()),
          static_cast<QWidget*>(stats.get()), static_cast<QWidget*>(form->Waterfalls(0))}) {
      ready = QTest::qWaitForWindowExposed(w) && ready;
    }
  }
  ~Program() { form->AttachWindows(nullptr, nullptr, nullptr); }

  testing::TempDir dir;
  SerialPorts ports{MakeDeviceOpener(dir.File("zelvoran.ini"))};
  QtMessagePump pump;
  QtMessageBoxes boxes;
  QtDialogs dialogs;
  std::unique_ptr<TForm1> form;
  std::unique_ptr<TStatWin> stats;
  std::unique_ptr<TLogBox> log;
  bool ready = true;
};

struct Seen {
  bool shown = false;
  bool active = false;        // the window manager's active window
  bool aboveOwner = false;    // above the window it was asked from
  bool aboveAll = false;      // above every other window of the program
  bool ownedByAsker = false;  // its parent is the window it was asked from
  QString title;
  QString above;  // the windows above it
};

// Answers a window that comes first (a file dialog before the box that reports the file's
// failure); true when it did.
using Answer = std::function<bool(QWidget*)>;

// Brings `asker` to the front, runs `open` (which returns once the dialog is closed) and
// looks at the first new window of the program that shows meanwhile and `answer` leaves.
Seen Watch(const WindowManagerView& wm, QWidget* asker, const std::function<void()>& open,
           const Answer& answer) {
  asker->show();
  asker->raise();
  asker->activateWindow();
  // Qt takes the window as active on its focus, before the window manager has taken it so
  // too; a dialog mapped in between is one the window manager thinks unasked for, stacked
  // under the window it still thinks active. A user's click reaches the window manager first.
  if (!QTest::qWaitForWindowActive(asker) ||
      !QTest::qWaitFor([&] { return wm.Active() == asker->winId(); }, 10000)) {
    return {};
  }
  const QWidgetList before = QApplication::topLevelWidgets();
  Seen seen;
  QTimer poll;
  int waited = 0;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible() && w->windowType() != Qt::Popup && w->windowType() != Qt::ToolTip &&
          (!before.contains(w) || qobject_cast<QDialog*>(w) != nullptr) && w != asker &&
          w->isActiveWindow()) {
        dialog = w;
      }
    }
    waited += 50;
    if (dialog != nullptr && answer && answer(dialog)) return;
    if (dialog == nullptr || wm.Active() != dialog->winId()) {
      if (waited < 5000) return;  // not yet mapped and focused by the window manager
      if (dialog == nullptr) {
        poll.stop();
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        return;
      }
    }
    seen.shown = true;
    seen.title = dialog->windowTitle();
    seen.active = wm.Active() == dialog->winId();
    seen.ownedByAsker = dialog->parentWidget() == asker;
    const auto order = wm.Stacking();
    const auto place = [&](QWidget* w) {
      return std::find(order.begin(), order.end(), w->winId()) - order.begin();
    };
    seen.aboveOwner = place(dialog) > place(asker);
    seen.aboveAll = true;
    seen.above.clear();
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w != dialog && w->isVisible() && w->windowType() != Qt::Popup &&
          std::find(order.begin(), order.end(), w->winId()) != order.end()) {
        if (place(dialog) < place(w)) {
          seen.aboveAll = false;
          seen.above += w->windowTitle() + QLatin1Char(' ');
        }
      }
    }
    // A busy window manager restacks a moment after it gives the focus: the stacking counts
    // once it has settled, or when the time is up.
    if ((!seen.aboveAll || !seen.aboveOwner) && waited < 5000) return;
    poll.stop();
    if (auto* modal = qobject_cast<QDialog*>(dialog)) {
      modal->reject();
    } else {
      dialog->close();
    }
  });
  poll.start(50);
  open();
  if (!QTest::qWaitFor([&] { return !poll.isActive(); }, 6000)) return {};
  return seen;
}

}  // namespace

class DialogsOnTopTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    if (!WindowManagerView().Usable()) {
      if (std::getenv("ZELVORAN_REQUIRE_WM") != nullptr) QFAIL("no X server with a window manager");
      QSKIP("needs an X server with a window manager (scripts/test.sh starts one)");
    }
  }

  void everyDialogIsActiveAndOnTop_data() {
    QTest::addColumn<QString>("dialog");
    for (const char* name :
         {"Save Statistics", "Open Chirp Log file", "Save Waterfall", "Log filter",
          "Select Waterfall", "Zelvoran Setup", "Calibrate Rx Delay", "Help", "About", "error box",
          "plain box", "error after a file dialog"}) {
      QTest::newRow(name) << QString::fromUtf8(name);
    }
  }

  void everyDialogIsActiveAndOnTop() {
    QFETCH(QString, dialog);
    Program p;
    QVERIFY(p.ready);
    const WindowManagerView wm;
    QTRY_VERIFY([&] {
      const auto order = wm.Stacking();
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && std::find(order.begin(), order.end(), w->winId()) == order.end()) {
          return false;
        }
      }
      return true;
    }());
    TWfallBox* waterfall = p.form->Waterfalls(0);
    // The file dialog is answered with a file that cannot be written.
    const Answer unwritable = [](QWidget* w) {
      auto* files = qobject_cast<QFileDialog*>(w);
      if (files == nullptr) return false;
      files->selectFile(QStringLiteral("/proc/report.txt"));
      QTest::keyClick(files->focusWidget(), Qt::Key_Return);  // as the user takes it
      return true;
    };
    const struct {
      QString name;
      QWidget* asker;
      std::function<void()> open;
      Answer answer = {};
    } cases[] = {
        {"Save Statistics", p.stats.get(), [&] { p.stats->Save1Click(); }},
        {"Open Chirp Log file", p.log.get(), [&] { p.log->LogCkBox->setChecked(true); }},
        {"Save Waterfall", waterfall, [&] { waterfall->Save1Click(); }},
        {"Log filter", p.log.get(), [&] { p.log->Filter1Click(); }},
        {"Select Waterfall", p.form.get(), [&] { p.form->Waterfall1Click(); }},
        {"Zelvoran Setup", p.form.get(), [&] { p.form->Setup1Click(); }},
        {"Calibrate Rx Delay", p.form.get(), [&] { p.form->Calibrate1Click(); }},
        {"Help", p.form.get(), [&] { p.form->Help1Click(); }},
        {"About", p.form.get(), [&] { p.form->About1Click(); }},
        {"error box", p.stats.get(), [&] { p.boxes.ErrorBox("A failure"); }},
        {"plain box", waterfall, [&] { p.boxes.PlainBox("A notice"); }},
        {"error after a file dialog", p.stats.get(), [&] { p.stats->Save1Click(); }, unwritable},
    };
    for (const auto& c : cases) {
      if (c.name != dialog) continue;
      const Seen seen = Watch(wm, c.asker, c.open, c.answer);
      QVERIFY2(seen.shown, "the dialog never became the active window");
      QVERIFY(seen.active);
      QVERIFY(seen.aboveOwner);
      QVERIFY2(seen.aboveAll, qPrintable(seen.above));
      QVERIFY(seen.ownedByAsker);
      return;
    }
    QFAIL("no such dialog");
  }
};

// Without an X server there is nothing to look at: the test is skipped (ctest's code 77),
// unless the test script, which starts one, says it must run.
int main(int argc, char** argv) {
  if (std::getenv("DISPLAY") == nullptr) {
    if (std::getenv("ZELVORAN_REQUIRE_WM") != nullptr) return 1;
    return 77;
  }
  QApplication app(argc, argv);
  DialogsOnTopTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "dialogs_on_top_test.moc"
