// A dialog with no parent is an unrelated window to the window manager: it may map under
// the log, statistics and waterfall windows, which stay on top.
#include "widgets/dialog_owner.h"

#include <QApplication>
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

}  // namespace

QWidget* DialogOwner(QWidget* fallback) {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  if (QWidget* last = LastOwner(); last != nullptr && last->isVisible()) return last;
  return fallback;
}

void OwnDialog(QWidget* dialog, QWidget* owner) {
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
