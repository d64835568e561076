// The profile file reader and writer.
#include "platform/profile.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <system_error>
#include <vector>

namespace zelvoran {
namespace {

struct ProfileText {
  std::vector<std::string> lines;  // without their line ends
  std::string lineEnd = "\n";
};

std::optional<ProfileText> Load(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return std::nullopt;
  ProfileText text;
  std::string line;
  bool first = true;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      if (first) text.lineEnd = "\r\n";
    }
    first = false;
    text.lines.push_back(line);
  }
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

std::string_view ValueOf(std::string_view line) {
  std::string_view v = Trim(line.substr(line.find('=') + 1));
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

// Line indices of a section's header and of the line after its last key, or nothing.
struct SectionSpan {
  size_t header;
  size_t end;
};

std::optional<SectionSpan> FindSection(const ProfileText& text, std::string_view section) {
  for (size_t i = 0; i < text.lines.size(); ++i) {
    const auto name = SectionOf(text.lines[i]);
    if (!name || !SameName(*name, section)) continue;
    SectionSpan span{i, i + 1};
    for (size_t j = i + 1; j < text.lines.size() && !SectionOf(text.lines[j]); ++j) {
      if (KeyOf(text.lines[j])) span.end = j + 1;
    }
    return span;
  }
  return std::nullopt;
}

std::optional<size_t> FindKey(const ProfileText& text, const SectionSpan& span,
                              std::string_view key) {
  for (size_t i = span.header + 1; i < span.end; ++i) {
    const auto name = KeyOf(text.lines[i]);
    if (name && SameName(*name, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> LookUp(std::string_view section, std::string_view key,
                                  const std::string& fileName) {
  const auto text = Load(fileName);
  if (!text) return std::nullopt;
  const auto span = FindSection(*text, section);
  if (!span) return std::nullopt;
  const auto line = FindKey(*text, *span, key);
  if (!line) return std::nullopt;
  return std::string(ValueOf(text->lines[*line]));
}

bool Save(const ProfileText& text, const std::string& fileName) {
  // A file under the user's configuration folder may be the first in a folder not made yet.
  const std::filesystem::path folder = std::filesystem::path(fileName).parent_path();
  std::error_code ec;
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  const std::string temp = fileName + ".new";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    for (const std::string& line : text.lines) out << line << text.lineEnd;
    out.flush();
    if (!out) {
      std::remove(temp.c_str());
      return false;
    }
  }
  if (std::rename(temp.c_str(), fileName.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view fallback, size_t bufferSize,
                                    const std::string& fileName) {
  std::string value = LookUp(section, key, fileName).value_or(std::string(fallback));
  const size_t keep = bufferSize > 0 ? bufferSize - 1 : 0;
  if (value.size() > keep) value.resize(keep);
  return value;
}

int32_t GetPrivateProfileInt(std::string_view section, std::string_view key, int32_t fallback,
                             const std::string& fileName) {
  const auto value = LookUp(section, key, fileName);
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

bool WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, const std::string& fileName) {
  ProfileText text = Load(fileName).value_or(ProfileText{});
  const std::string entry = std::string(key) + "=" + std::string(value);
  auto span = FindSection(text, section);
  if (!span) {
    text.lines.push_back("[" + std::string(section) + "]");
    span = SectionSpan{text.lines.size() - 1, text.lines.size()};
  }
  if (const auto line = FindKey(text, *span, key)) {
    text.lines[*line] = entry;
  } else {
    text.lines.insert(text.lines.begin() + static_cast<std::ptrdiff_t>(span->end), entry);
  }
  return Save(text, fileName);
}

}  // namespace zelvoran
