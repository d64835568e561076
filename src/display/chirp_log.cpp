// Log lines and the log file, written with one write() per line.
#include "display/chirp_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system_error.h"
#include "platform/utf8_text.h"

namespace zelvoran {

ChirpLog::~ChirpLog() {
  CloseLogFile();
}

void ChirpLog::SetLogFilter(const std::string& filter) {
  filter_ = CutToCharacters(filter, kMaxLogFilter);
}

bool ChirpLog::PassesFilter(const std::string& line) const {
  if (!filter_.empty() && line.find(filter_) != std::string::npos) return true;
  return !filterTicked_;
}

bool ChirpLog::WriteWhole(const std::string& record) {
  size_t written = 0;
  while (written < record.size()) {
    const ssize_t n = ::write(fd_, record.data() + written, record.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      const int error = errno;
      if (written > 0 && ::ftruncate(fd_, wholeLinesEnd_) == 0) {
        ::lseek(fd_, wholeLinesEnd_, SEEK_SET);
      }
      errno = error;
      return false;
    }
    written += static_cast<size_t>(n);
  }
  wholeLinesEnd_ += static_cast<off_t>(record.size());
  return true;
}

std::string ChirpLog::LostLinesText() const {
  return std::to_string(lostLines_) + (lostLines_ == 1 ? " line" : " lines") +
         " not written to the chirp log file (" + SystemReason(failure_) + ")";
}

std::optional<std::string> ChirpLog::AddLogLine(const std::string& line) {
  if (lines_.size() == kMaxLogLines) lines_.pop_front();
  lines_.push_back(line);
  if (fd_ < 0 || !PassesFilter(line)) return std::nullopt;
  if (WriteWhole(line + "\r\n")) {
    if (!failing_) return std::nullopt;
    failing_ = false;
    const std::string report = "Chirp log file written again; " + LostLinesText();
    lostLines_ = 0;
    return report;
  }
  ++lostLines_;
  if (failing_) return std::nullopt;
  failing_ = true;
  failure_ = errno;
  return "Cannot write the chirp log file: " + SystemReason(failure_);
}

std::optional<std::string> ChirpLog::OpenLogFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return LastSystemError("Cannot open the chirp log file " + path).Text();
  CloseLogFile();
  fd_ = fd;
  wholeLinesEnd_ = 0;
  return std::nullopt;
}

std::optional<std::string> ChirpLog::CloseLogFile() {
  if (fd_ < 0) return std::nullopt;
  const int rc = ::close(fd_);
  fd_ = -1;
  std::optional<std::string> report;
  if (rc != 0) report = LastSystemError("Cannot close the chirp log file").Text();
  if (failing_) report = LostLinesText() + (report ? "; " + *report : "");
  failing_ = false;
  lostLines_ = 0;
  return report;
}

}  // namespace zelvoran
