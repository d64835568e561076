// Qt's event loop behind the message pump.
#include "platform/qt_message_pump.h"

#include <QCoreApplication>

namespace zelvoran {

void QtMessagePump::ProcessMessages() {
  QCoreApplication::processEvents();
}

void QtMessagePump::Terminate() {
  terminated_ = true;
  QCoreApplication::quit();
}

}  // namespace zelvoran
