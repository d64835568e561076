// A SigMF recording as an IQ source: the dataset read in its own format, each block inside one
// capture, with that capture's centre frequency and core:datetime, so a recording that retunes
// is read as it was tuned.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "sdr/iq_source.h"
#include "sdr/sigmf_meta.h"

namespace zelvoran::sdr {

class SigmfReader final : public IqSource {
 public:
  // `path` names the recording by its .sigmf-meta, its .sigmf-data or their common base.
  // nullptr, with `error` naming the file and what is wrong with it, when either file cannot
  // be read or the metadata is not a recording this reads.
  static std::unique_ptr<SigmfReader> Open(const std::string& path, std::string& error);
  ~SigmfReader() override;

  double SampleRate() const override { return meta_.sampleRate; }
  double CentreHz() const override;
  bool Read(IqBlock& block, size_t maxSamples) override;
  bool Retune(double) override { return false; }
  std::string Problem() const override { return problem_; }

  const SigmfMeta& meta() const { return meta_; }
  uint64_t TotalSamples() const { return total_; }

 private:
  SigmfReader(SigmfMeta meta, std::FILE* data, uint64_t total, std::string dataPath);
  size_t CaptureAt(uint64_t sample) const;

  SigmfMeta meta_;
  std::FILE* data_;
  uint64_t total_;
  std::string dataPath_;
  uint64_t next_ = 0;
  std::vector<uint8_t> bytes_;
  std::string problem_;
};

}  // namespace zelvoran::sdr
