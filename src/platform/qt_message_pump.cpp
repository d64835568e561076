// Qt's event loop behind the message pump.
#include "platform/qt_message_pump.h"

#include <QCoreApplication>

namespace zelvoran {

void QtMessagePump::ProcessMessages() {
  QCoreApplication::processEvents();
}

void QtMessagePump::Terminate() {
  if (terminated_) return;  // already shutting down: a second request changes nothing
  terminated_ = true;
  // Every running loop ends, a modal box's too, also before the main loop has started.
  QCoreApplication::exit(0);
}

}  // namespace zelvoran
