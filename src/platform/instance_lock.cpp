// The lock is flock(2) on "<settings file>.lock": the kernel lets it go when the holder ends in
// any way, a power cut or SIGKILL included, so there is never a stale lock to clear. The
// holder writes its process id into the file for the message of the next one.
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/file_replace.h"
#include "platform/system_error.h"

namespace zelvoran {
namespace {

constexpr size_t kMostIdBytes = 32;

std::string HolderOf(int fd) {
  char text[kMostIdBytes] = {};
  const ssize_t n = ::pread(fd, text, sizeof text - 1, 0);
  std::string id;
  for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) id += text[i];
  return id;
}

// Written over the last holder's id and cut only where that one was longer: a truncation to
// nothing frees the file's block through the journal, milliseconds of every start.
void WriteOwnId(int fd) {
  const std::string id = std::to_string(::getpid()) + "\n";
  const auto size = static_cast<off_t>(id.size());
  // The id only names the holder in a message: a failed write loses nothing else.
  if (::pwrite(fd, id.data(), id.size(), 0) != static_cast<ssize_t>(size)) return;
  struct stat file {};
  if (::fstat(fd, &file) == 0 && file.st_size > size) {
    [[maybe_unused]] const int cut = ::ftruncate(fd, size);
  }
}

}  // namespace

std::string LockFileOf(const std::string& settingsFile) {
  return ReplacedFile(settingsFile) + ".lock";
}

InstanceLock::InstanceLock(const std::string& settingsFile) {
  const std::string lockFile = LockFileOf(settingsFile);
  const std::filesystem::path folder = std::filesystem::path(lockFile).parent_path();
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  fd_ = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    problem_ = LastSystemError(lockFile).Text();
    return;
  }
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
    outcome_ = Outcome::kTaken;
    WriteOwnId(fd_);
    return;
  }
  const int error = errno;
  if (error != EWOULDBLOCK) {
    problem_ = SystemError{lockFile, error}.Text();
    return;
  }
  outcome_ = Outcome::kHeldElsewhere;
  const std::string holder = HolderOf(fd_);
  problem_ = "Zelvoran is already running" +
             (holder.empty() ? std::string() : " (process " + holder + ")") +
             " with the settings file " + settingsFile;
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace zelvoran
