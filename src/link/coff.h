// The DSP load file: Motorola's COFF for the DSP56000 family, every field a 32-bit integer
// stored most significant byte first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace zelvoran {

constexpr uint32_t kCoffMagic = 709;
constexpr size_t kFileHeaderSize = 28;
constexpr size_t kOptionalHeaderSize = 60;
constexpr size_t kSectionHeaderSize = 52;
constexpr uint32_t kBlockSection = 0x400;

// Reverses the byte order inside each complete 4-byte group: the file's big-endian fields
// then have their lowest byte first.
void SwapLongs(uint8_t* block, size_t size);

// The 32-bit field at byte `offset` of a block already passed through SwapLongs.
uint32_t FieldAt(const uint8_t* block, size_t offset);

// The size and the data position are signed fields: one with the top bit set is not above 0.
struct SectionHeader {
  uint32_t address = 0;
  uint32_t space = 0;
  uint32_t repeat = 0;  // block sections only
  int32_t size = 0;     // data words
  int32_t dataPosition = 0;
  uint32_t flags = 0;
};

SectionHeader ParseSectionHeader(const uint8_t* block);

// A load file opened for reading in bytes, closed with the object. Only a regular file
// opens: a folder cannot be read and a FIFO might never open or never end.
class LoadFile {
 public:
  explicit LoadFile(const std::string& path);
  ~LoadFile() {
    if (file_ != nullptr) std::fclose(file_);
  }
  LoadFile(const LoadFile&) = delete;
  LoadFile& operator=(const LoadFile&) = delete;

  bool open() const { return file_ != nullptr; }
  // `size` bytes, through SwapLongs; nothing when fewer could be read.
  std::optional<std::vector<uint8_t>> ReadBlock(size_t size);
  bool Seek(int32_t position);

 private:
  std::FILE* file_;
};

}  // namespace zelvoran
