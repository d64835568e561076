// One receiver at a time on one settings file: two would write the same settings and state
// files over each other, and fight over one port. The lock is a file beside the settings file
// (the settings file itself is replaced by a rename, so a lock on it would not last).
#pragma once

#include <string>

namespace zelvoran {

class InstanceLock {
 public:
  enum class Outcome {
    kTaken,          // this program holds the lock until it ends
    kHeldElsewhere,  // another program holds it: `problem` says which
    kUnavailable,    // no lock could be made (a read-only folder): `problem` says why
  };

  // Takes the lock for `settingsFile`, making its folder when it is missing; never waits.
  explicit InstanceLock(const std::string& settingsFile);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  Outcome outcome() const { return outcome_; }
  const std::string& problem() const { return problem_; }

 private:
  int fd_ = -1;
  Outcome outcome_ = Outcome::kUnavailable;
  std::string problem_;
};

// The lock file of a settings file.
std::string LockFileOf(const std::string& settingsFile);

}  // namespace zelvoran
