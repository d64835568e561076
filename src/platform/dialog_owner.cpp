// A dialog with no parent is an unrelated window to the window manager: it may map under
// the log, statistics and waterfall windows, which stay on top.
#include "platform/dialog_owner.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

namespace zelvoran {

QWidget* DialogOwner(QWidget* fallback) {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  return fallback;
}

void OwnDialog(QWidget* dialog, QWidget* owner) {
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
