// Lets the event loop run for a while, asleep between events as the receiver is.
#pragma once

#include <QEventLoop>
#include <QTimer>

namespace zelvoran::testing {

inline void RunEventsFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace zelvoran::testing
