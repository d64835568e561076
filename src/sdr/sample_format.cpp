// Bytes are assembled explicitly, little-endian, so a big-endian host reads the same file.
// The integer scales are those of the SDR drivers: int16 over 32768, uint8 about 127.5.
#include "sdr/sample_format.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zelvoran::sdr {
namespace {

constexpr float kI16Scale = 32768.f;
constexpr float kU8Centre = 127.5f;

float FloatAt(const uint8_t* b) {
  const uint32_t bits =
      uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

void PutFloat(float value, uint8_t* b) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(bits >> (8 * i));
}

float Int16At(const uint8_t* b) {
  return static_cast<float>(static_cast<int16_t>(uint16_t{b[0]} | uint16_t{b[1]} << 8)) / kI16Scale;
}

void PutInt16(float value, uint8_t* b) {
  const long v = std::clamp(std::lround(value * kI16Scale), -32768L, 32767L);
  const auto bits = static_cast<uint16_t>(v);
  b[0] = static_cast<uint8_t>(bits);
  b[1] = static_cast<uint8_t>(bits >> 8);
}

uint8_t Uint8Of(float value) {
  return static_cast<uint8_t>(std::clamp(std::lround(value * kU8Centre + kU8Centre), 0L, 255L));
}

}  // namespace

std::optional<SampleFormat> ParseSampleFormat(std::string_view datatype) {
  if (datatype == "cf32_le") return SampleFormat::Cf32Le;
  if (datatype == "ci16_le") return SampleFormat::Ci16Le;
  if (datatype == "cu8") return SampleFormat::Cu8;
  return std::nullopt;
}

const char* SampleFormatName(SampleFormat format) {
  switch (format) {
    case SampleFormat::Cf32Le:
      return "cf32_le";
    case SampleFormat::Ci16Le:
      return "ci16_le";
    case SampleFormat::Cu8:
      return "cu8";
  }
  return "";
}

size_t BytesPerSample(SampleFormat format) {
  switch (format) {
    case SampleFormat::Cf32Le:
      return 8;
    case SampleFormat::Ci16Le:
      return 4;
    case SampleFormat::Cu8:
      return 2;
  }
  return 0;
}

void DecodeSamples(SampleFormat format, const uint8_t* bytes, size_t count, Iq* out) {
  switch (format) {
    case SampleFormat::Cf32Le:
      for (size_t i = 0; i < count; ++i)
        out[i] = {FloatAt(bytes + 8 * i), FloatAt(bytes + 8 * i + 4)};
      break;
    case SampleFormat::Ci16Le:
      for (size_t i = 0; i < count; ++i)
        out[i] = {Int16At(bytes + 4 * i), Int16At(bytes + 4 * i + 2)};
      break;
    case SampleFormat::Cu8:
      for (size_t i = 0; i < count; ++i) {
        out[i] = {(bytes[2 * i] - kU8Centre) / kU8Centre,
                  (bytes[2 * i + 1] - kU8Centre) / kU8Centre};
      }
      break;
  }
}

void EncodeSamples(SampleFormat format, const Iq* samples, size_t count, uint8_t* bytes) {
  switch (format) {
    case SampleFormat::Cf32Le:
      for (size_t i = 0; i < count; ++i) {
        PutFloat(samples[i].real(), bytes + 8 * i);
        PutFloat(samples[i].imag(), bytes + 8 * i + 4);
      }
      break;
    case SampleFormat::Ci16Le:
      for (size_t i = 0; i < count; ++i) {
        PutInt16(samples[i].real(), bytes + 4 * i);
        PutInt16(samples[i].imag(), bytes + 4 * i + 2);
      }
      break;
    case SampleFormat::Cu8:
      for (size_t i = 0; i < count; ++i) {
        bytes[2 * i] = Uint8Of(samples[i].real());
        bytes[2 * i + 1] = Uint8Of(samples[i].imag());
      }
      break;
  }
}

}  // namespace zelvoran::sdr
