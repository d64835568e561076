// The chirp detect log: the latest 21 lines, and a copy of them in a log file while logging
// is on, optionally only the lines that hold a "must have" text.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

namespace zelvoran {

constexpr size_t kMaxLogLines = 21;
// A detection line at its longest: time, chirp time and level, then the period and the
// chirp time within it ("23:59:59  86399.999999  63.75  1800 1799.999999").
constexpr size_t kLongestLogLine = 47;
constexpr size_t kMaxLogFilter = 40;

// What is at a path the user chose for the log: nothing (or an empty file), a file that
// starts with a log line (so adding to it is what the user most likely wants), or some other
// file.
enum class LogFileFound { kNone, kLogLines, kOther };
// Looks without waiting: a FIFO or a device is never opened for reading.
LogFileFound FindLogFile(const std::string& path);

class ChirpLog {
 public:
  ChirpLog() = default;
  ~ChirpLog();
  ChirpLog(const ChirpLog&) = delete;
  ChirpLog& operator=(const ChirpLog&) = delete;

  // Shows the line and, when the file rule lets it pass, writes it with CR LF; every line
  // reaches the operating system at once, so a crash loses no logged detection. A line
  // reaches the file whole or not at all (a full disk cuts no line in two). Returns what the
  // user must be told, once per run of failed writes: the error when a run begins, and the
  // count of lines lost when a write succeeds again.
  std::optional<std::string> AddLogLine(const std::string& line);

  // Starts logging into the file, created when missing; an existing file is emptied, or with
  // `append` kept and added to. The error when it cannot.
  std::optional<std::string> OpenLogFile(const std::string& path, bool append = false);
  // Stops logging; the error of the close, or the lines lost when writes were failing.
  std::optional<std::string> CloseLogFile();

  // Keeps the first 40 characters; a character of several UTF-8 bytes is kept whole.
  void SetLogFilter(const std::string& filter);
  void SetFilterTicked(bool ticked) { filterTicked_ = ticked; }

  const std::deque<std::string>& lines() const { return lines_; }
  bool LogFileOpen() const { return fd_ >= 0; }
  const std::string& LogFilter() const { return filter_; }

 private:
  bool PassesFilter(const std::string& line) const;
  // Writes the record after the last whole line; on failure cuts the file back to it.
  bool WriteWhole(const std::string& record);
  std::string LostLinesText() const;

  std::deque<std::string> lines_;
  int fd_ = -1;
  off_t wholeLinesEnd_ = 0;  // the file's size up to the end of its last whole line
  bool failing_ = false;     // the last line meant for the file did not reach it
  size_t lostLines_ = 0;     // lines of the current run of failures
  int failure_ = 0;          // the system's reason for the run (errno)
  std::string filter_;
  bool filterTicked_ = false;
};

}  // namespace zelvoran
