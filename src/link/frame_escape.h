// The line's escaping, both directions, for the receiver, the board stand-in and the software
// board alike: 0xC0 starts a frame; 0xC0 and 0xDB inside a frame go as 0xDB 0xDC and 0xDB 0xDD.
#pragma once

#include <cstddef>
#include <cstdint>

#include "link/protocol.h"

namespace zelvoran {

// Hands `put` the line bytes of one byte inside a frame: itself, or the escape and its code.
template <class Put>
constexpr void EscapeByte(uint8_t b, Put&& put) {
  if (b == kFrameStart || b == kEscape) {
    put(kEscape);
    put(b == kFrameStart ? kEscapedFrameStart : kEscapedEscape);
  } else {
    put(b);
  }
}

// Hands `put` the line bytes of a whole frame: the frame start, then the escaped body.
template <class Put>
constexpr void EncodeFrame(const uint8_t* body, size_t length, Put&& put) {
  put(kFrameStart);
  for (size_t i = 0; i < length; ++i) EscapeByte(body[i], put);
}

// Bytes a frame takes on the line.
constexpr size_t EncodedFrameLength(const uint8_t* body, size_t length) {
  size_t n = 1;
  for (size_t i = 0; i < length; ++i) n += (body[i] == kFrameStart || body[i] == kEscape) ? 2 : 1;
  return n;
}

// What one received line byte is, once the escaping is undone.
enum class LineByte {
  FrameStart,  // 0xC0: a frame begins
  Escape,      // 0xDB: the next byte is an escape code
  Data,        // a byte of the stream or of a frame's body, unescaped in place
};

// Undoes the escaping one byte at a time. `escaped` says an escape came last; a frame start
// leaves it as it is, so each reader decides what a frame start does to a pending escape. An
// escape code other than the two is taken as itself, as the board takes it.
constexpr LineByte Unescape(uint8_t& b, bool& escaped) {
  if (b == kFrameStart) return LineByte::FrameStart;
  if (b == kEscape) {
    escaped = true;
    return LineByte::Escape;
  }
  if (escaped) {
    b = b == kEscapedFrameStart ? kFrameStart : b == kEscapedEscape ? kEscape : b;
    escaped = false;
  }
  return LineByte::Data;
}

}  // namespace zelvoran
