// O_NONBLOCK makes open(2) return at once on a FIFO without a writer (or, for writing, fail
// without a reader); fstat(2) on the open descriptor then decides, so nothing can be
// swapped in between the look and the use.
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

std::optional<std::string> ReadBoundedFile(const std::string& path, size_t limit,
                                           std::string& text) {
  std::string problem;
  const int fd = OpenRegularFile(path, O_RDONLY, problem);
  if (fd < 0) return problem;
  text.clear();
  char buffer[4096];
  std::optional<std::string> result;
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) result = LastSystemError(path).Text();
    if (n <= 0) break;
    if (text.size() + static_cast<size_t>(n) > limit) {
      result = path + ": longer than " + std::to_string(limit) + " bytes";
      break;
    }
    text.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  if (result) text.clear();
  return result;
}

}  // namespace zelvoran
