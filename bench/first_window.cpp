// Start to first window, for any Qt program: preloaded (LD_PRELOAD), it notes the first
// expose of a window, lets the window paint, prints the milliseconds since the launch and
// ends the program at once. The launch time comes from the caller, in microseconds since the
// epoch (bash's EPOCHREALTIME without its point), so the program's own loading counts too.
//   ZELVORAN_LAUNCH_US=... LD_PRELOAD=libfirst_window.so PROGRAM
#include <unistd.h>
#include <QCoreApplication>
#include <QEvent>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

class FirstExpose : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = qobject_cast<QWindow*>(watched);
    if (!seen_ && event->type() == QEvent::Expose && window != nullptr && window->isExposed()) {
      seen_ = true;
      // Handled here and now, so that the window has painted when the time is taken.
      static_cast<QObject*>(window)->event(event);
      Report(window->title());
    }
    return false;
  }

 private:
  static void Report(const QString& title) {
    const auto now = std::chrono::duration_cast<std::chrono::microseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const char* launch = std::getenv("ZELVORAN_LAUNCH_US");
    const long long launched = launch != nullptr ? std::atoll(launch) : now;
    std::fprintf(stderr, "first window \"%s\" after %.2f ms\n", qPrintable(title),
                 (now - launched) / 1000.0);
    std::fflush(stderr);
    ::_exit(0);
  }
  bool seen_ = false;
};

void Watch() {
  QCoreApplication::instance()->installEventFilter(new FirstExpose);
}

// Runs when the application object is made, before the program builds any window.
const bool kWatching = [] {
  qAddPreRoutine(Watch);
  return true;
}();

}  // namespace
