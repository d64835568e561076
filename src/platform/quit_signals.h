// SIGINT and SIGTERM, turned into a call on the GUI thread so that the receiver shuts down
// as it does on Quit: the settings written, the port closed.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace zelvoran {

class QuitSignals {
 public:
  explicit QuitSignals(std::function<void()> onQuit);
  ~QuitSignals();

 private:
  std::function<void()> onQuit_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace zelvoran
