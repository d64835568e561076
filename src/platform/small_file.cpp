// Open without blocking, check the kind and size, then read at most one byte more than the
// limit, so that a file growing as it is read is still caught.
#include "platform/small_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_error.h"

namespace zelvoran {
namespace {

SmallFile Refused(const std::string& path, const std::string& reason) {
  return SmallFile{true, "", path + ": " + reason};
}

}  // namespace

SmallFile ReadSmallFile(const std::string& path, size_t mostBytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && errno == ENOENT) return SmallFile{};
  if (fd < 0) return Refused(path, SystemReason(errno));
  SmallFile file{true, "", ""};
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    file = Refused(path, SystemReason(errno));
  } else if (!S_ISREG(st.st_mode)) {
    file = Refused(path, "not a regular file");
  } else if (static_cast<uint64_t>(st.st_size) > mostBytes) {
    file = Refused(path, "larger than " + std::to_string(mostBytes) + " bytes");
  } else {
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) file = Refused(path, SystemReason(errno));
      if (n <= 0) break;
      file.bytes.append(buffer, static_cast<size_t>(n));
      if (file.bytes.size() > mostBytes) {
        file = Refused(path, "larger than " + std::to_string(mostBytes) + " bytes");
        break;
      }
    }
  }
  ::close(fd);
  return file;
}

}  // namespace zelvoran
