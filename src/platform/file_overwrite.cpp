// Writing a file over in place.
#include "platform/file_overwrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zelvoran {
namespace {

bool WriteAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    contents.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

bool OverwriteFile(const std::string& path, std::string_view contents) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  struct stat st;
  bool written = ::fstat(fd, &st) == 0 && WriteAll(fd, contents);
  // Only a regular file has a length to cut; a FIFO or a device takes the bytes as they come.
  if (written && S_ISREG(st.st_mode) && st.st_size > static_cast<off_t>(contents.size())) {
    written = ::ftruncate(fd, static_cast<off_t>(contents.size())) == 0;
  }
  return ::close(fd) == 0 && written;
}

}  // namespace zelvoran
