// The software board's notices on their way from its threads to the GUI thread, which hands
// them to the port.
#pragma once

#include <mutex>
#include <utility>
#include <vector>

#include "platform/comm_device.h"

namespace zelvoran::dsp {

class NoticeQueue {
 public:
  // Any thread.
  void Post(DeviceNotice notice) {
    const std::scoped_lock lock(mutex_);
    notices_.push_back(std::move(notice));
  }
  // The notices posted since the last call, oldest first.
  std::vector<DeviceNotice> Take() {
    const std::scoped_lock lock(mutex_);
    return std::exchange(notices_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<DeviceNotice> notices_;
};

}  // namespace zelvoran::dsp
