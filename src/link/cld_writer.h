// Writes load files in the DSP56000 family's COFF: file header, optional header with the
// entry address, section headers, then each section's words.
#pragma once

#include <cstdint>
#include <vector>

namespace zelvoran {

struct CldSection {
  uint32_t space = 0;  // 0 P, 1 X, 2 Y, 3 L
  uint32_t address = 0;
  std::vector<uint32_t> words;
  bool block = false;  // the words are repeated `repeat` times
  uint32_t repeat = 0;
};

struct CldImage {
  uint32_t entry = 0;
  std::vector<CldSection> sections;
};

std::vector<uint8_t> WriteCld(const CldImage& image);

// The program the board stand-in boots: words of every memory space and a block section.
CldImage StandInProgram();

}  // namespace zelvoran
