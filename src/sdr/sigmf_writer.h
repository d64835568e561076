// Writes a SigMF recording as it is taken: the samples to the .sigmf-data, a capture for each
// retune (and for each gap, with the UTC it resumed at), an annotation for each detected sweep.
// The .sigmf-meta is replaced whole at every new capture and annotation, so a recording cut
// short by a crash or a pulled device is still read up to its last capture.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sdr/iq_block.h"
#include "sdr/sigmf_meta.h"

namespace zelvoran::sdr {

class SigmfWriter {
 public:
  struct Setup {
    SampleFormat format = SampleFormat::Ci16Le;
    double sampleRate = 0;
    std::string description;
    std::string hardware;
  };

  // `path` names the recording by either file or their base. nullptr, with `error` saying
  // why, when the data file cannot be made.
  static std::unique_ptr<SigmfWriter> Open(const std::string& path, const Setup& setup,
                                           std::string& error);
  ~SigmfWriter();
  SigmfWriter(const SigmfWriter&) = delete;
  SigmfWriter& operator=(const SigmfWriter&) = delete;

  // Appends the block. It opens a new capture when its centre differs from the last block's or
  // it does not follow on from it; `utc` is the UTC of its first sample where known. False once
  // writing has failed (Problem() says why); nothing more is written then.
  bool Write(const IqBlock& block, const std::optional<UtcStamp>& utc);
  // Adds one annotation; its sample indices count the samples written to this file.
  bool Annotate(const SigmfAnnotation& annotation);
  // The file's sample index of the source's sample `sourceSample` of the current capture.
  uint64_t FileSample(uint64_t sourceSample) const;

  uint64_t SamplesWritten() const { return written_; }
  const SigmfMeta& meta() const { return meta_; }
  std::string Problem() const { return problem_; }
  // Flushes the data and writes the metadata a last time; false, with Problem(), on failure.
  bool Close();

 private:
  SigmfWriter(std::string base, std::FILE* data, const Setup& setup);
  bool WriteMeta();
  bool Fail(const std::string& why);

  std::string base_;
  std::FILE* data_;
  SigmfMeta meta_;
  uint64_t written_ = 0;
  uint64_t nextSource_ = 0;  // the source sample that follows on from the last block
  int64_t sourceToFile_ = 0;
  std::vector<uint8_t> bytes_;
  std::string problem_;
};

}  // namespace zelvoran::sdr
