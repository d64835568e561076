// A SigMF recording's metadata (the .sigmf-meta JSON beside its .sigmf-data): the dataset's
// format and rate, one capture per tuning (where it starts, its centre frequency and, when the
// recorder knew it, the UTC of its first sample) and one annotation per detected sweep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sdr/sample_format.h"
#include "sdr/utc_stamp.h"

namespace zelvoran::sdr {

struct SigmfCapture {
  uint64_t sampleStart = 0;          // core:sample_start
  double frequencyHz = 0;            // core:frequency
  std::optional<UtcStamp> datetime;  // core:datetime
};

struct SigmfAnnotation {
  uint64_t sampleStart = 0;           // core:sample_start
  uint64_t sampleCount = 0;           // core:sample_count
  std::optional<double> freqLowerHz;  // core:freq_lower_edge
  std::optional<double> freqUpperHz;  // core:freq_upper_edge
  std::string label;                  // core:label
  std::string comment;                // core:comment
};

struct SigmfMeta {
  SampleFormat format = SampleFormat::Cf32Le;  // core:datatype
  double sampleRate = 0;                       // core:sample_rate
  std::string description;                     // core:description
  std::string hardware;                        // core:hw
  std::string recorder;                        // core:recorder
  std::vector<SigmfCapture> captures;          // sorted by sampleStart, the first at 0
  std::vector<SigmfAnnotation> annotations;    // sorted by sampleStart
};

// The metadata in `json`, or nullopt with `error` naming what is wrong: not JSON, a data type
// other than cf32_le, ci16_le or cu8, more than one channel, no sample rate or frequency, or
// captures out of order.
std::optional<SigmfMeta> ParseSigmfMeta(std::string_view json, std::string& error);
// The metadata as SigMF 1.0.0 JSON text.
std::string SigmfMetaText(const SigmfMeta& meta);

// "band.sigmf-meta", "band.sigmf-data" or "band" name the recording "band"; its two files.
std::string SigmfBase(const std::string& path);
inline std::string SigmfMetaPath(const std::string& base) {
  return base + ".sigmf-meta";
}
inline std::string SigmfDataPath(const std::string& base) {
  return base + ".sigmf-data";
}

}  // namespace zelvoran::sdr
