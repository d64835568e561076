// A dialog with no parent is an unrelated window to the window manager: it may map under
// the log, statistics and waterfall windows, which stay on top.
#include "widgets/dialog_owner.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace zelvoran {
namespace {

// The windows share one screen, so one memory of the last window that owned a dialog.
QPointer<QWidget>& LastOwner() {
  static QPointer<QWidget> owner;
  return owner;
}

// A dialog made once and shown again later (Setup, Calibrate, Select Waterfall) is stacked
// by the window manager where it was, and a busy one may leave a window that stays on top
// above it when it gives it the focus: the dialog raises itself each time it is activated.
class RaiseWhenActivated : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) {
      if (auto* window = qobject_cast<QWidget*>(watched)) window->raise();
    }
    return false;
  }
};

}  // namespace

QWidget* DialogOwner(QWidget* fallback) {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  if (QWidget* last = LastOwner(); last != nullptr && last->isVisible()) return last;
  return fallback;
}

void OwnDialog(QWidget* dialog, QWidget* owner) {
  static RaiseWhenActivated raiser;
  dialog->removeEventFilter(&raiser);
  dialog->installEventFilter(&raiser);
  LastOwner() = owner;
  const Qt::WindowFlags flags = dialog->windowFlags() | Qt::WindowStaysOnTopHint;
  if (owner != nullptr && owner != dialog) {
    dialog->setParent(owner, flags);
  } else {
    dialog->setWindowFlags(flags);
  }
}

void CentreOnScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (screen == nullptr) return;
  const QRect free = screen->availableGeometry();
  const QSize frame = window->frameGeometry().size();
  window->move(free.left() + (free.width() - frame.width()) / 2,
               free.top() + (free.height() - frame.height()) / 2);
}

}  // namespace zelvoran
