#include "widgets/cursor_blink_rest.h"

#include <QApplication>
#include <QEvent>

namespace zelvoran {

CursorBlinkRest::CursorBlinkRest(int restMs) : flashMs_(QApplication::cursorFlashTime()) {
  rest_.setSingleShot(true);
  rest_.setInterval(restMs);
  connect(&rest_, &QTimer::timeout, this, &CursorBlinkRest::Rest);
  qApp->installEventFilter(this);
  rest_.start();
}

CursorBlinkRest::~CursorBlinkRest() {
  qApp->removeEventFilter(this);
  Wake();
}

bool CursorBlinkRest::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::FocusIn:
    case QEvent::InputMethod:
      Wake();
      rest_.start();
      break;
    default:
      break;
  }
  return false;
}

// A flash time of 0 leaves every text cursor shown, unblinking.
void CursorBlinkRest::Rest() {
  QApplication::setCursorFlashTime(0);
}

void CursorBlinkRest::Wake() {
  if (QApplication::cursorFlashTime() != flashMs_) QApplication::setCursorFlashTime(flashMs_);
}

}  // namespace zelvoran
