// Initialisation files: "[section]" lines, then "key=value" lines. Section and key names
// match without regard to case; every line the writer does not change is kept as it was,
// with its own line end, and a UTF-8 byte-order mark at the start stays there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelvoran {

class ProfileFile {
 public:
  // The file as it stands, empty when there is none; nothing, with the reason in `problem`,
  // when it is not a regular file (a folder or a FIFO is never waited on) or does not read.
  static std::optional<ProfileFile> Load(const std::string& fileName,
                                         std::string* problem = nullptr);

  // The value of `key`, or `fallback` when the section or key is missing, cut to
  // `bufferSize` - 1 bytes as a reading buffer of that size holds, without splitting a
  // UTF-8 character.
  std::string String(std::string_view section, std::string_view key, std::string_view fallback,
                     size_t bufferSize) const;
  // The leading decimal integer of the value (an optional "-"), wrapping at 32 bits;
  // `fallback` when the key is missing, 0 when the value holds no digits.
  int32_t Int(std::string_view section, std::string_view key, int32_t fallback) const;

  // Replaces the key's value in place, or adds the key at the end of its section, or the
  // section at the end of the file.
  void Set(std::string_view section, std::string_view key, std::string_view value);

  // The whole file's text.
  std::string Text() const;
  // Writes the file once, whole (see ReplaceFile), making its missing folders first; the
  // error when it could not.
  std::optional<std::string> Save(const std::string& fileName) const;

 private:
  struct Line {
    std::string text;
    std::string end;  // "\r\n", "\n", or empty for a last line without one
  };
  struct Span {
    size_t header;
    size_t end;  // the line after the section's last key
  };

  std::optional<Span> FindSection(std::string_view section) const;
  std::optional<size_t> FindKey(const Span& span, std::string_view key) const;
  std::optional<std::string> Value(std::string_view section, std::string_view key) const;
  void Insert(size_t at, std::string text);

  std::vector<Line> lines_;
  bool byteOrderMark_ = false;
  std::string lineEnd_ = "\n";  // for new lines: the end of the file's first line
};

// One lookup in a file, as ProfileFile::String; a file that does not read has no keys.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view fallback, size_t bufferSize,
                                    const std::string& fileName);

}  // namespace zelvoran
