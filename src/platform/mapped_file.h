// A regular file read through the page cache without a copy: the capture a replay decodes
// is mapped whole, read-only, and handed on in pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace zelvoran {

class MappedFile {
 public:
  // The file open on `fd`, mapped; nothing when it is not a regular file or cannot be mapped
  // (a pipe, a terminal, standard input), so the caller reads it the plain way.
  static std::optional<MappedFile> Map(int fd);
  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&&) = delete;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  const uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  MappedFile(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  const uint8_t* data_;
  size_t size_;
};

}  // namespace zelvoran
