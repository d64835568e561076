// The profile file reader and writer.
#include "platform/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/file_replace.h"
#include "platform/system_error.h"
#include "platform/utf8_text.h"

namespace zelvoran {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The bytes of a regular file, empty when there is no file; nothing, with the reason in
// `problem`, for anything else or a failed read.
std::optional<std::string> ReadRegularFile(const std::string& fileName, std::string* problem) {
  auto fail = [&](const std::string& reason) -> std::optional<std::string> {
    if (problem != nullptr) *problem = fileName + ": " + reason;
    return std::nullopt;
  };
  const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) return std::string();
  if (fd < 0) return fail(SystemReason(errno));
  std::optional<std::string> text;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    text = fail(SystemReason(errno));
  } else if (!S_ISREG(st.st_mode)) {
    text = fail("not a regular file");
  } else {
    text.emplace();
    char buffer[4096];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) text = fail(SystemReason(errno));
      if (n <= 0) break;
      text->append(buffer, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  return text;
}

std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(" \t");
  return s.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[i]);
    if (std::tolower(ca) != std::tolower(cb)) return false;
  }
  return true;
}

// The section named by a "[name]" line.
std::optional<std::string_view> SectionOf(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t.size() < 2 || t.front() != '[') return std::nullopt;
  const auto close = t.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return Trim(t.substr(1, close - 1));
}

// The key of a "key=value" line; nothing for comments and other lines.
std::optional<std::string_view> KeyOf(std::string_view line) {
  const std::string_view t = Trim(line);
  if (t.empty() || t.front() == ';') return std::nullopt;
  const auto eq = t.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return Trim(t.substr(0, eq));
}

bool Quoted(std::string_view v) {
  return v.size() >= 2 && v.front() == '"' && v.back() == '"';
}

std::string_view ValueOf(std::string_view line) {
  std::string_view v = Trim(line.substr(line.find('=') + 1));
  if (Quoted(v)) v = v.substr(1, v.size() - 2);
  return v;
}

// A value that reading would change (outer blanks, outer quotes, a last CR taken for part of
// the line end) is written in quotes.
std::string Entry(std::string_view key, std::string_view value) {
  const bool quote = Trim(value).size() != value.size() || Quoted(value) ||
                     (!value.empty() && value.back() == '\r');
  std::string entry(key);
  entry += '=';
  if (quote) entry += '"';
  entry += value;
  if (quote) entry += '"';
  return entry;
}

}  // namespace

std::optional<ProfileFile> ProfileFile::Load(const std::string& fileName, std::string* problem) {
  const auto bytes = ReadRegularFile(fileName, problem);
  if (!bytes) return std::nullopt;
  ProfileFile file;
  std::string_view text = *bytes;
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    file.byteOrderMark_ = true;
    text.remove_prefix(kByteOrderMark.size());
  }
  while (!text.empty()) {
    const auto lf = text.find('\n');
    std::string_view line = text.substr(0, lf);
    text.remove_prefix(lf == std::string_view::npos ? text.size() : lf + 1);
    std::string end = lf == std::string_view::npos ? "" : "\n";
    if (!end.empty() && !line.empty() && line.back() == '\r') {
      line.remove_suffix(1);
      end = "\r\n";
    }
    if (file.lines_.empty() && !end.empty()) file.lineEnd_ = end;
    file.lines_.push_back({std::string(line), end});
  }
  return file;
}

std::optional<ProfileFile::Span> ProfileFile::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    const auto name = SectionOf(lines_[i].text);
    if (!name || !SameName(*name, section)) continue;
    Span span{i, i + 1};
    for (size_t j = i + 1; j < lines_.size() && !SectionOf(lines_[j].text); ++j) {
      if (KeyOf(lines_[j].text)) span.end = j + 1;
    }
    return span;
  }
  return std::nullopt;
}

std::optional<size_t> ProfileFile::FindKey(const Span& span, std::string_view key) const {
  for (size_t i = span.header + 1; i < span.end; ++i) {
    const auto name = KeyOf(lines_[i].text);
    if (name && SameName(*name, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> ProfileFile::Value(std::string_view section,
                                              std::string_view key) const {
  const auto span = FindSection(section);
  if (!span) return std::nullopt;
  const auto line = FindKey(*span, key);
  if (!line) return std::nullopt;
  return std::string(ValueOf(lines_[*line].text));
}

std::string ProfileFile::String(std::string_view section, std::string_view key,
                                std::string_view fallback, size_t bufferSize) const {
  const std::string value = Value(section, key).value_or(std::string(fallback));
  return CutToBytes(value, bufferSize > 0 ? bufferSize - 1 : 0);
}

int32_t ProfileFile::Int(std::string_view section, std::string_view key, int32_t fallback) const {
  const auto value = Value(section, key);
  if (!value) return fallback;
  size_t i = 0;
  const bool negative = !value->empty() && (*value)[0] == '-';
  if (negative) i = 1;
  uint32_t magnitude = 0;
  for (; i < value->size() && (*value)[i] >= '0' && (*value)[i] <= '9'; ++i) {
    magnitude = magnitude * 10u + static_cast<uint32_t>((*value)[i] - '0');
  }
  const uint32_t bits = negative ? 0u - magnitude : magnitude;
  return static_cast<int32_t>(bits);
}

// A line added after a last line without a line end gives that line one first.
void ProfileFile::Insert(size_t at, std::string text) {
  if (at > 0 && lines_[at - 1].end.empty()) lines_[at - 1].end = lineEnd_;
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), lineEnd_});
}

void ProfileFile::Set(std::string_view section, std::string_view key, std::string_view value) {
  auto span = FindSection(section);
  if (!span) {
    std::string header(1, '[');
    header += section;
    header += ']';
    Insert(lines_.size(), std::move(header));
    span = Span{lines_.size() - 1, lines_.size()};
  }
  if (const auto line = FindKey(*span, key)) {
    lines_[*line].text = Entry(key, value);
  } else {
    Insert(span->end, Entry(key, value));
  }
}

std::string ProfileFile::Text() const {
  std::string text = byteOrderMark_ ? std::string(kByteOrderMark) : std::string();
  for (const Line& line : lines_) text += line.text + line.end;
  return text;
}

std::optional<std::string> ProfileFile::Save(const std::string& fileName) const {
  // A file under the user's configuration folder may be the first in a folder not made yet.
  const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  return ReplaceFile(fileName, Text());
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view fallback, size_t bufferSize,
                                    const std::string& fileName) {
  return ProfileFile::Load(fileName)
      .value_or(ProfileFile{})
      .String(section, key, fallback, bufferSize);
}

}  // namespace zelvoran
