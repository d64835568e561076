// QtTest watches each test function from a thread of its own, which frees its Qt data on its
// way out, after qExec has returned. A test process that ended at once could have
// LeakSanitizer look, on a loaded machine, before that thread had, and report the data as
// lost: the process ends once the thread is gone.
#include <dirent.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr const char* kWatchdog = "QtTest Watchdog";

bool WatchdogRuns() {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return false;
  bool found = false;
  while (const dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream comm(std::string("/proc/self/task/") + task->d_name + "/comm");
    std::string name;
    found = (std::getline(comm, name) && name == kWatchdog) || found;
  }
  closedir(tasks);
  return found;
}

// Made before main, so undone after it returns and before LeakSanitizer looks.
struct AwaitWatchdog {
  ~AwaitWatchdog() {
    for (int i = 0; i < 1000 && WatchdogRuns(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
} awaitWatchdog;

}  // namespace
