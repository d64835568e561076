// The chirp detect log: the latest 21 lines, and a copy of them in a log file while logging
// is on, optionally only the lines that hold a "must have" text.
#pragma once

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

class ChirpLog {
 public:
  ChirpLog() = default;
  ~ChirpLog();
  ChirpLog(const ChirpLog&) = delete;
  ChirpLog& operator=(const ChirpLog&) = delete;

  // Shows the line and, when the file rule lets it pass, writes it with CR LF; every line
  // reaches the operating system at once, so a crash loses no logged detection. Returns the
  // error of a failed write.
  std::optional<std::string> AddLogLine(const std::string& line);

  // Creates or empties the file and starts logging; the error when it cannot.
  std::optional<std::string> OpenLogFile(const std::string& path);
  std::optional<std::string> CloseLogFile();

  // Keeps the first 40 characters; a character of several UTF-8 bytes is kept whole.
  void SetLogFilter(const std::string& filter);
  void SetFilterTicked(bool ticked) { filterTicked_ = ticked; }

  const std::deque<std::string>& lines() const { return lines_; }
  bool LogFileOpen() const { return fd_ >= 0; }
  const std::string& LogFilter() const { return filter_; }

 private:
  bool PassesFilter(const std::string& line) const;

  std::deque<std::string> lines_;
  int fd_ = -1;
  std::string filter_;
  bool filterTicked_ = false;
};

}  // namespace zelvoran
