// Log lines and the log file, written with one write() per line.
#include "display/chirp_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/regular_file.h"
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

std::optional<std::string> ChirpLog::OpenLogFile(const std::string& path, bool append) {
  // A FIFO would hold the windows until a reader came, and then whenever it fell behind.
  std::string problem;
  const int fd = OpenRegularFile(path, O_WRONLY | O_CREAT | (append ? 0 : O_TRUNC), problem);
  if (fd < 0) return "Cannot open the chirp log file " + problem;
  // Added lines go after the last whole line: a line cut off by a crash stays as it is.
  const off_t end = append ? ::lseek(fd, 0, SEEK_END) : 0;
  CloseLogFile();
  fd_ = fd;
  wholeLinesEnd_ = end > 0 ? end : 0;
  return std::nullopt;
}

LogFileFound FindLogFile(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return LogFileFound::kNone;
  if (!S_ISREG(info.st_mode)) return LogFileFound::kOther;
  if (info.st_size == 0) return LogFileFound::kNone;  // nothing in it to keep
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return LogFileFound::kOther;
  char start[10] = {};
  const ssize_t n = ::read(fd, start, sizeof start);
  ::close(fd);
  // A log line starts with its UTC time and two blanks: "23:59:59  ".
  const auto digit = [&](int i) { return start[i] >= '0' && start[i] <= '9'; };
  const bool logLine = n == static_cast<ssize_t>(sizeof start) && digit(0) && digit(1) &&
                       start[2] == ':' && digit(3) && digit(4) && start[5] == ':' && digit(6) &&
                       digit(7) && start[8] == ' ' && start[9] == ' ';
  return logLine ? LogFileFound::kLogLines : LogFileFound::kOther;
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
