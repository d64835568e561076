// Every field big-endian, as the DSP development tools write them.
#include "link/cld_writer.h"

#include "link/coff.h"

namespace zelvoran {
namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutAt(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k)
    out[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (24 - 8 * k));
}

}  // namespace

std::vector<uint8_t> WriteCld(const CldImage& image) {
  std::vector<uint8_t> out;
  const auto count = static_cast<uint32_t>(image.sections.size());
  Put32(out, kCoffMagic);
  Put32(out, count);
  for (int i = 0; i < 3; ++i) Put32(out, 0);  // time stamp, symbol table, symbols
  Put32(out, kOptionalHeaderSize);
  Put32(out, 0);  // flags
  for (size_t i = 0; i < kOptionalHeaderSize / 4; ++i) Put32(out, i == 5 ? image.entry : 0);

  const size_t headers = out.size();
  out.resize(headers + count * kSectionHeaderSize, 0);
  for (size_t i = 0; i < image.sections.size(); ++i) {
    const CldSection& s = image.sections[i];
    const size_t h = headers + i * kSectionHeaderSize;
    out[h] = '.';
    PutAt(out, h + 8, s.address);
    PutAt(out, h + 12, s.space);
    PutAt(out, h + 16, s.block ? s.repeat : 0);
    PutAt(out, h + 24, static_cast<uint32_t>(s.words.size()));
    PutAt(out, h + 28, static_cast<uint32_t>(out.size()));
    PutAt(out, h + 48, s.block ? kBlockSection : 0);
    for (uint32_t w : s.words) Put32(out, w);
  }
  return out;
}

CldImage StandInProgram() {
  CldImage image;
  image.entry = 0x0040;
  std::vector<uint32_t> program;
  for (uint32_t i = 0; i < 20; ++i) program.push_back(0x0C0000 + i * 0x010203);
  image.sections.push_back({0, 0x0040, program});
  image.sections.push_back({1, 0x0100, {0x7FFFFF, 0x400000, 0x000001, 0x800000, 0xC00000}});
  image.sections.push_back({2, 0x0200, {0x123456, 0xDBDBDB, 0xC0C0C0}});
  image.sections.push_back(
      {3, 0x0040, {0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666}});
  image.sections.push_back({1, 0x0400, {0x000000}, true, 32});  // 32 words of zero
  return image;
}

}  // namespace zelvoran
