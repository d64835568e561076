// The search for the next frame start or escape in the raw stream. Raw samples are nearly
// every byte the board sends, so the decoder looks at 16 bytes at a time: SSE2 on x86-64,
// the compiler's vector extensions elsewhere (NEON on aarch64), a plain loop for the tail.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "link/protocol.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zelvoran {

namespace frame_scan_detail {

constexpr size_t kBlock = 16;

// Offset of the first 0xC0 or 0xDB in the 16 bytes at `p`, or kBlock when there is none.
inline size_t ScanBlock(const uint8_t* p) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kFrameStart))),
                                   _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(kEscape))));
  const auto mask = static_cast<uint32_t>(_mm_movemask_epi8(hit));
  return mask == 0 ? kBlock : static_cast<size_t>(std::countr_zero(mask));
#else
  using Bytes = uint8_t __attribute__((vector_size(kBlock)));
  Bytes v;
  std::memcpy(&v, p, kBlock);
  const auto hit = (v == kFrameStart) | (v == kEscape);  // each lane 0 or all ones
  uint64_t half[2];
  std::memcpy(half, &hit, kBlock);
  static_assert(std::endian::native == std::endian::little ||
                std::endian::native == std::endian::big);
  for (int h = 0; h < 2; ++h) {
    if (half[h] == 0) continue;
    const int bit = std::endian::native == std::endian::little ? std::countr_zero(half[h])
                                                               : std::countl_zero(half[h]);
    return static_cast<size_t>(h * 8 + bit / 8);
  }
  return kBlock;
#endif
}

// Whether any of the 64 bytes at `p` is a frame start or escape: four blocks tested at once,
// since a second of the stream holds about three frames in a thousand bytes.
inline bool AnyIn64(const uint8_t* p) {
#if defined(__SSE2__)
  const __m128i start = _mm_set1_epi8(static_cast<char>(kFrameStart));
  const __m128i escape = _mm_set1_epi8(static_cast<char>(kEscape));
  __m128i hit = _mm_setzero_si128();
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k * kBlock));
    hit = _mm_or_si128(hit, _mm_or_si128(_mm_cmpeq_epi8(v, start), _mm_cmpeq_epi8(v, escape)));
  }
  return _mm_movemask_epi8(hit) != 0;
#else
  using Bytes = uint8_t __attribute__((vector_size(kBlock)));
  Bytes hit = {};
  for (int k = 0; k < 4; ++k) {
    Bytes v;
    std::memcpy(&v, p + k * kBlock, kBlock);
    hit |= reinterpret_cast<Bytes>((v == kFrameStart) | (v == kEscape));
  }
  uint64_t half[2];
  std::memcpy(half, &hit, kBlock);
  return (half[0] | half[1]) != 0;
#endif
}

}  // namespace frame_scan_detail

// Offset of the first frame start or escape among `count` bytes, or `count` when none.
inline size_t FindFrameByte(const uint8_t* bytes, size_t count) {
  using frame_scan_detail::kBlock;
  size_t i = 0;
  while (i + 4 * kBlock <= count && !frame_scan_detail::AnyIn64(bytes + i)) i += 4 * kBlock;
  for (; i + kBlock <= count; i += kBlock) {
    const size_t at = frame_scan_detail::ScanBlock(bytes + i);
    if (at != kBlock) return i + at;
  }
  while (i < count && bytes[i] != kFrameStart && bytes[i] != kEscape) ++i;
  return i;
}

}  // namespace zelvoran
