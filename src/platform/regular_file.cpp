// O_NONBLOCK makes open(2) return at once on a FIFO without a writer (or, for writing, fail
// without a reader); fstat(2) on the open descriptor then decides, so nothing can be
// swapped in between the look and the use.
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system_error.h"

namespace zelvoran {
namespace {

std::string NotRegular(const std::string& path) {
  return path + ": not a regular file";
}

}  // namespace

int OpenRegularFile(const std::string& path, int flags, std::string& problem) {
  struct stat st {};
  // Something other than a regular file is refused before it is opened: a FIFO opened for
  // writing without a reader would otherwise say only "No such device or address".
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    problem = NotRegular(path);
    return -1;
  }
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) {
    problem = LastSystemError(path).Text();
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    problem = NotRegular(path);
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace zelvoran
