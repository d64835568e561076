// The compensation file reader. A number always uses ".", whatever the regional settings.
#include "link/compensation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "link/commands.h"
#include "platform/regular_file.h"
#include "platform/system_error.h"
#include "texts/number_text.h"

namespace zelvoran {
namespace {

constexpr int kCtrlZ = 0x1A;
constexpr int kEnd = -1;
constexpr int kNothing = -2;
constexpr size_t kMostNumberChars = 64;
// Sixteen numbers with their comments take a few hundred bytes; a file that goes on past this
// (a sparse file of zeros reads as endless blanks) is not a compensation file.
constexpr size_t kMostFileBytes = 1 << 16;

// Characters of a text held in memory.
class TextSource {
 public:
  explicit TextSource(std::string_view text) : text_(text) {}
  int Next() { return at_ < text_.size() ? static_cast<unsigned char>(text_[at_++]) : kEnd; }
  bool failed() const { return false; }

 private:
  std::string_view text_;
  size_t at_ = 0;
};

// Characters of an open file, one small buffer at a time, up to kMostFileBytes (more is a
// failed read); the descriptor is closed with it.
class FileSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  int Next() {
    if (at_ == size_ && !Fill()) return kEnd;
    return static_cast<unsigned char>(buffer_[at_++]);
  }
  bool failed() const { return failed_; }

 private:
  bool Fill() {
    at_ = 0;
    size_ = 0;
    if (read_ >= kMostFileBytes) {
      failed_ = true;
      return false;
    }
    ssize_t n;
    do {
      n = ::read(fd_, buffer_, sizeof buffer_);
    } while (n < 0 && errno == EINTR);
    if (n < 0) failed_ = true;
    size_ = n > 0 ? static_cast<size_t>(n) : 0;
    read_ += size_;
    return size_ > 0;
  }

  int fd_;
  char buffer_[4096];
  size_t at_ = 0;
  size_t size_ = 0;
  size_t read_ = 0;
  bool failed_ = false;
};

// The numbers of a source; a Ctrl-Z ends it for good.
template <class Source>
class Reader {
 public:
  explicit Reader(Source& source) : source_(source) {}

  // The next number, 0 at the end of the file, nothing for a token that is not a number.
  std::optional<long double> Number() {
    int c = Next();
    while (c != kEnd && c <= ' ') c = Next();
    if (c == kEnd) return 0.0L;
    std::string token;
    while (c != kEnd && c > ' ' && token.size() < kMostNumberChars) {
      token.push_back(static_cast<char>(c));
      c = Next();
    }
    pending_ = c;
    return FixedTextToReal(token);
  }

  // Past the end of the current line: a CR, with the LF after it if there is one.
  void SkipLine() {
    int c = Next();
    while (c != kEnd && c != '\r') c = Next();
    if (c == kEnd) return;
    c = Next();
    if (c != '\n') pending_ = c;
  }

  bool failed() const { return source_.failed(); }

 private:
  int Next() {
    if (pending_ != kNothing) {
      const int c = pending_;
      pending_ = kNothing;
      return c;
    }
    if (ended_) return kEnd;
    const int c = source_.Next();
    if (c == kEnd || c == kCtrlZ) {
      ended_ = true;
      return kEnd;
    }
    return c;
  }

  Source& source_;
  int pending_ = kNothing;  // a character read one too far
  bool ended_ = false;
};

template <class Source>
std::optional<Coefficients> ReadNumbers(Source& source) {
  Reader<Source> reader(source);
  Coefficients values{};
  for (long double& value : values) {
    const auto number = reader.Number();
    if (!number || reader.failed()) return std::nullopt;
    value = *number;
    reader.SkipLine();
  }
  if (reader.failed()) return std::nullopt;
  return values;
}

}  // namespace

std::optional<Coefficients> ReadCompensation(std::string_view text) {
  TextSource source(text);
  return ReadNumbers(source);
}

std::optional<Coefficients> ReadCompensationFile(const std::string& path, bool& opened) {
  std::string problem;
  const int fd = OpenRegularFile(path, O_RDONLY, problem);
  opened = fd >= 0;
  if (!opened) return std::nullopt;
  FileSource source(fd);
  return ReadNumbers(source);
}

namespace {

// Why a file did not open for reading, looked at again now that it failed.
std::string WhyNotOpened(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return SystemReason(errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file, so it is not read";
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return SystemReason(errno);
  ::close(fd);
  return "it did not open";
}

}  // namespace

std::string CompensationProblemText(const std::string& path, CompensationResult result) {
  const std::string head = "Compensation file problem\n" + path + ": ";
  if (result == CompensationResult::kOpenFailed) return head + WhyNotOpened(path);
  if (result == CompensationResult::kBadNumber) {
    return head +
           "a coefficient is not a number, or the file did not read. It holds 16 numbers, one a "
           "line, with \".\" as the decimal point; none of them was sent.";
  }
  return "";
}

CompensationResult LoadCompensation(const ReceiverSettings& settings, LinkState& link,
                                    SerialPorts& ports) {
  if (settings.CompFileName.empty()) return CompensationResult::kNoFile;
  bool opened = false;
  const auto values = ReadCompensationFile(settings.CompFileName, opened);
  if (!opened) return CompensationResult::kOpenFailed;
  if (!values) return CompensationResult::kBadNumber;
  if (!SendCoefficients(link, ports, *values)) return CompensationResult::kNoRoom;
  return CompensationResult::kSent;
}

}  // namespace zelvoran
