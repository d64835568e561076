// Log lines and the log file, written with one write() per line.
#include "display/chirp_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zelvoran {
namespace {

std::string ErrorText(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

}  // namespace

ChirpLog::~ChirpLog() {
  CloseLogFile();
}

void ChirpLog::SetLogFilter(const std::string& filter) {
  size_t characters = 0;
  size_t end = 0;
  for (; end < filter.size(); ++end) {
    const bool continuation = (static_cast<unsigned char>(filter[end]) & 0xC0) == 0x80;
    if (!continuation && characters++ == kMaxLogFilter) break;
  }
  filter_ = filter.substr(0, end);
}

bool ChirpLog::PassesFilter(const std::string& line) const {
  if (!filter_.empty() && line.find(filter_) != std::string::npos) return true;
  return !filterTicked_;
}

std::optional<std::string> ChirpLog::AddLogLine(const std::string& line) {
  if (lines_.size() == kMaxLogLines) lines_.pop_front();
  lines_.push_back(line);
  if (fd_ < 0 || !PassesFilter(line)) return std::nullopt;
  const std::string record = line + "\r\n";
  size_t written = 0;
  while (written < record.size()) {
    const ssize_t n = ::write(fd_, record.data() + written, record.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return ErrorText("Cannot write the chirp log file");
    written += static_cast<size_t>(n);
  }
  return std::nullopt;
}

std::optional<std::string> ChirpLog::OpenLogFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return ErrorText("Cannot open the chirp log file " + path);
  CloseLogFile();
  fd_ = fd;
  return std::nullopt;
}

std::optional<std::string> ChirpLog::CloseLogFile() {
  if (fd_ < 0) return std::nullopt;
  const int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0) return ErrorText("Cannot close the chirp log file");
  return std::nullopt;
}

}  // namespace zelvoran
