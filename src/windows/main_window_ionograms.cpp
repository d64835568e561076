// The main window's part in the ionograms: the SDR told which sounders to follow and where to
// write, and the Ionograms window, made the first time it is wanted.
#include "options/entry_items.h"
#include "sdr/ionogram_orders.h"
#include "windows/followed_sounders.h"
#include "windows/ionogram_window.h"
#include "windows/ionograms_awaited.h"
#include "windows/main_window.h"

namespace zelvoran {
namespace {

// The table changes with each chirp heard: a device is told what it follows this often.
constexpr int kOrdersMs = 3000;

}  // namespace

std::string TForm1::IonogramFolder() const {
  const std::string entryFolder = sdr::EntryIonogramFolder(DeviceOf(receiver_.state().ComPortName));
  return entryFolder.empty() ? ionogramFolder_ : entryFolder;
}

QString TForm1::IonogramsAwaited() const {
  const bool sdrPort = options::EntryItems(DeviceOf(receiver_.state().ComPortName), "sdr").OfKind();
  return IonogramsAwaitedText(sdrPort,
                              FollowedSounders(receiver_.stats(), receiver_.naming()).size());
}

void TForm1::StartIonogramOrders() {
  auto* timer = new QTimer(this);
  connect(timer, &QTimer::timeout, this, &TForm1::SendIonogramOrders);
  timer->start(kOrdersMs);
}

// Devices other than the SDR let the orders be.
void TForm1::SendIonogramOrders() {
  const int16_t id = receiver_.state().CommId;
  if (id < 0) return;
  const sdr::IonogramOrders orders{ionogramFolder_,
                                   FollowedSounders(receiver_.stats(), receiver_.naming())};
  receiver_.ports().ConfigureDevice(id, sdr::IonogramOrdersText(orders));
}

TIonogramWin* TForm1::IonogramWindow() {
  if (!ionogramWin_) {
    ionogramWin_ = std::make_unique<TIonogramWin>([this] { return IonogramFolder(); },
                                                  [this] { return IonogramsAwaited(); });
    ionogramWin_->setWindowFlag(Qt::WindowStaysOnTopHint, StayOnTop1->isChecked());
  }
  return ionogramWin_.get();
}

void TForm1::Ionograms1Click() {
  TIonogramWin* window = IonogramWindow();
  window->show();
  window->raise();
  window->activateWindow();
}

}  // namespace zelvoran
