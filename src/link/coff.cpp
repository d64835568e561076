// Reading the load file's blocks.
#include "link/coff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zelvoran {

void SwapLongs(uint8_t* block, size_t size) {
  for (size_t i = 0; i + 4 <= size; i += 4) {
    std::swap(block[i], block[i + 3]);
    std::swap(block[i + 1], block[i + 2]);
  }
}

// After SwapLongs a field's lowest byte comes first, whatever the machine's own order.
uint32_t FieldAt(const uint8_t* block, size_t offset) {
  const uint8_t* b = block + offset;
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

SectionHeader ParseSectionHeader(const uint8_t* block) {
  SectionHeader h;
  h.address = FieldAt(block, 8);
  h.space = FieldAt(block, 12);
  h.repeat = FieldAt(block, 16);
  h.size = static_cast<int32_t>(FieldAt(block, 24));
  h.dataPosition = static_cast<int32_t>(FieldAt(block, 28));
  h.flags = FieldAt(block, 48);
  return h;
}

LoadFile::LoadFile(const std::string& path) : file_(nullptr) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) file_ = ::fdopen(fd, "rb");
  if (file_ == nullptr) ::close(fd);
}

std::optional<std::vector<uint8_t>> LoadFile::ReadBlock(size_t size) {
  std::vector<uint8_t> block(size);
  if (file_ == nullptr || std::fread(block.data(), 1, size, file_) != size) return std::nullopt;
  SwapLongs(block.data(), size);
  return block;
}

bool LoadFile::Seek(int32_t position) {
  return file_ != nullptr && std::fseek(file_, static_cast<long>(position), SEEK_SET) == 0;
}

}  // namespace zelvoran
