// The sample formats of a SigMF dataset that SDRs write: complex float32, complex int16 and
// complex uint8 (the RTL-SDR's own), all little-endian, I before Q.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "sdr/iq_block.h"

namespace zelvoran::sdr {

enum class SampleFormat { Cf32Le, Ci16Le, Cu8 };

// "cf32_le", "ci16_le", "cu8"; nullopt for any other core:datatype.
std::optional<SampleFormat> ParseSampleFormat(std::string_view datatype);
const char* SampleFormatName(SampleFormat format);
size_t BytesPerSample(SampleFormat format);

// `count` samples from `bytes` into `out`, full scale +-1.
void DecodeSamples(SampleFormat format, const uint8_t* bytes, size_t count, Iq* out);
// `count` samples into `bytes`, rounded to nearest and held at full scale.
void EncodeSamples(SampleFormat format, const Iq* samples, size_t count, uint8_t* bytes);

}  // namespace zelvoran::sdr
