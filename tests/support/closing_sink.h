// A listener that closes its port from inside a notification, as Setup or Quit chosen in a
// box's loop would, leaving bytes in the queue: the port and its device go while the device's
// turn that told it is still on the stack. Told to, it opens the port again (on a new device)
// the first time, and listens to that one too.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "platform/comm.h"

namespace zelvoran::testing {

class ClosingSink : public CommNotifySink {
 public:
  ClosingSink(SerialPorts& ports, bool reopen) : ports_(ports), reopen_(reopen) {}

  // Opens COM1, sets the stream's 19200 baud as the receiver does (a recording waits for it)
  // and listens to it; false when it does not open.
  bool Open() {
    id_ = ports_.OpenComm("COM1", 8192, 256);
    if (id_ < 0) return false;
    Dcb line;
    SerialPorts::BuildCommDCB("COM1 19200,n,8,1", line);
    line.Id = static_cast<uint8_t>(id_);
    return ports_.SetCommState(line) == 0 && ports_.EnableCommNotification(id_, this, 16, 16);
  }

  void WMCommNotify(uint16_t) override {
    ++told;
    uint8_t some[4];
    ports_.ReadComm(id_, some, sizeof some);  // the rest stays pending
    ports_.CloseComm(id_);
    closed = true;
    if (reopen_ && told == 1) reopened = Open();
  }

  // Runs the event loop until `times` notifications came, then a while longer for any
  // use of what was closed; `feed` is called every 10 ms meanwhile.
  void RunUntilTold(int times, int mostMs, const std::function<void()>& feed = {}) {
    QElapsedTimer wall;
    wall.start();
    while (told < times && wall.elapsed() < mostMs) {
      if (feed) feed();
      QEventLoop loop;
      QTimer::singleShot(10, &loop, &QEventLoop::quit);
      loop.exec();
    }
    QEventLoop loop;
    QTimer::singleShot(300, &loop, &QEventLoop::quit);
    loop.exec();
  }

  int told = 0;
  bool closed = false;
  bool reopened = false;

 private:
  SerialPorts& ports_;
  const bool reopen_;
  int16_t id_ = -1;
};

}  // namespace zelvoran::testing
