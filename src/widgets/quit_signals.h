// SIGINT and SIGTERM, turned into a call on the GUI thread so that the receiver shuts down
// as it does on Quit: the settings written, the port closed.
#pragma once

#include <csignal>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace zelvoran {

class QuitSignals {
 public:
  // Takes the signals at once, before anything else starts: a request that comes before
  // Listen waits for it.
  QuitSignals();
  ~QuitSignals();
  QuitSignals(const QuitSignals&) = delete;
  QuitSignals& operator=(const QuitSignals&) = delete;

  // Calls `onQuit` on the GUI thread for every request from now on, each time the event loop
  // runs (also inside a modal box). Needs the application object.
  void Listen(std::function<void()> onQuit);

 private:
  std::function<void()> onQuit_;
  std::unique_ptr<QSocketNotifier> notifier_;
  struct sigaction oldInt_ {};
  struct sigaction oldTerm_ {};
};

}  // namespace zelvoran
