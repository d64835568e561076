// The write-sync-rename replacement of a file.
#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/system_error.h"

namespace zelvoran {
namespace {

constexpr int kMostLinks = 40;  // the kernel's own limit on a chain of links
constexpr const char* kTemporaryMark = ".new.";

// "zelvoran.ini.new.1234" for "zelvoran.ini", and the bare ".new" that older versions wrote.
bool IsTemporaryOf(const std::string& name, const std::string& file) {
  const std::string bare = file + ".new";
  if (name == bare) return true;
  if (name.size() <= bare.size() + 1 || name.compare(0, bare.size() + 1, bare + ".") != 0) {
    return false;
  }
  for (size_t i = bare.size() + 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Failure(const std::string& path, int error) {
  return SystemError{path, error}.Text();
}

// Closes a descriptor once, reporting the close's own error.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool Close() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc == 0;
  }

 private:
  int fd_;
};

int CreateTemporary(const std::string& temp) {
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(temp.c_str(), flags, 0666);
  if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0) {
    fd = ::open(temp.c_str(), flags, 0666);
  }
  return fd;
}

bool WriteAll(int fd, std::string_view contents) {
  while (!contents.empty()) {
    const ssize_t n = ::write(fd, contents.data(), contents.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    contents.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// The rename is only on the disk once the folder itself is synced. A file system that cannot
// sync a folder (EINVAL) has nothing more to do.
std::optional<std::string> SyncFolder(const std::string& folder) {
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return Failure(folder, errno);
  if (::fsync(dir.get()) != 0 && errno != EINVAL) return Failure(folder, errno);
  return std::nullopt;
}

}  // namespace

std::string ReplacedFile(const std::string& path) {
  std::string file = path;
  for (int i = 0; i < kMostLinks; ++i) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
    std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096), '\0');
    const ssize_t n = ::readlink(file.c_str(), target.data(), target.size());
    if (n <= 0) break;
    target.resize(static_cast<size_t>(n));
    file = target.front() == '/' ? target : FolderOf(file) + "/" + target;
  }
  return file;
}

std::string ReplacementTemporary(const std::string& path) {
  return ReplacedFile(path) + kTemporaryMark + std::to_string(::getpid());
}

std::optional<std::string> ReplaceFile(const std::string& path, std::string_view contents) {
  const std::string file = ReplacedFile(path);
  const std::string temp = ReplacementTemporary(file);
  struct stat old {};
  const bool existed = ::stat(file.c_str(), &old) == 0;
  Descriptor out(CreateTemporary(temp));
  if (out.get() < 0) return Failure(temp, errno);
  auto fail = [&](int error) {
    ::unlink(temp.c_str());
    return Failure(file, error);
  };
  if (existed && ::fchmod(out.get(), old.st_mode & 07777) != 0) return fail(errno);
  if (!WriteAll(out.get(), contents) || ::fsync(out.get()) != 0) return fail(errno);
  if (!out.Close()) return fail(errno);
  if (::rename(temp.c_str(), file.c_str()) != 0) return fail(errno);
  return SyncFolder(FolderOf(file));
}

void RemoveStaleReplacement(const std::string& path) {
  const std::filesystem::path file(ReplacedFile(path));
  const std::string name = file.filename().string();
  std::error_code ec;
  std::filesystem::directory_iterator entry(file.has_parent_path() ? file.parent_path() : ".", ec);
  for (; !ec && entry != std::filesystem::directory_iterator(); entry.increment(ec)) {
    if (!IsTemporaryOf(entry->path().filename().string(), name)) continue;
    struct stat st {};
    const std::string temp = entry->path().string();
    if (::lstat(temp.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(temp.c_str());
  }
}

}  // namespace zelvoran
