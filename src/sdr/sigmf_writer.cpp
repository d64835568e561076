#include "sdr/sigmf_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_replace.h"
#include "platform/regular_file.h"

namespace zelvoran::sdr {

std::unique_ptr<SigmfWriter> SigmfWriter::Open(const std::string& path, const Setup& setup,
                                               std::string& error) {
  const std::string base = SigmfBase(path);
  // A FIFO in the recording's place would hold the program until something reads it.
  const int fd = OpenRegularFile(SigmfDataPath(base), O_WRONLY | O_CREAT | O_TRUNC, error);
  if (fd < 0) return nullptr;
  std::FILE* data = ::fdopen(fd, "wb");
  if (data == nullptr) {
    error = SigmfDataPath(base) + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<SigmfWriter>(new SigmfWriter(base, data, setup));
}

SigmfWriter::SigmfWriter(std::string base, std::FILE* data, const Setup& setup)
    : base_(std::move(base)), data_(data) {
  meta_.format = setup.format;
  meta_.sampleRate = setup.sampleRate;
  meta_.description = setup.description;
  meta_.hardware = setup.hardware;
  meta_.recorder = "zelvoran-sdr";
}

SigmfWriter::~SigmfWriter() {
  Close();
}

bool SigmfWriter::Fail(const std::string& why) {
  if (problem_.empty()) problem_ = why;
  return false;
}

bool SigmfWriter::Write(const IqBlock& block, const std::optional<UtcStamp>& utc) {
  if (data_ == nullptr || !problem_.empty()) return false;
  if (block.samples.empty()) return true;
  const bool retuned =
      meta_.captures.empty() || meta_.captures.back().frequencyHz != block.centreHz;
  const bool gap = block.firstSample != nextSource_;
  if (retuned || gap) {
    meta_.captures.push_back({written_, block.centreHz, utc});
    sourceToFile_ = static_cast<int64_t>(written_) - static_cast<int64_t>(block.firstSample);
    if (!WriteMeta()) return false;
  }
  const size_t sampleBytes = BytesPerSample(meta_.format);
  bytes_.resize(block.samples.size() * sampleBytes);
  EncodeSamples(meta_.format, block.samples.data(), block.samples.size(), bytes_.data());
  if (std::fwrite(bytes_.data(), sampleBytes, block.samples.size(), data_) !=
      block.samples.size()) {
    return Fail(SigmfDataPath(base_) + ": " + std::strerror(errno));
  }
  written_ += block.samples.size();
  nextSource_ = block.firstSample + block.samples.size();
  return true;
}

bool SigmfWriter::Annotate(const SigmfAnnotation& annotation) {
  if (data_ == nullptr || !problem_.empty()) return false;
  meta_.annotations.push_back(annotation);
  return WriteMeta();
}

uint64_t SigmfWriter::FileSample(uint64_t sourceSample) const {
  return static_cast<uint64_t>(static_cast<int64_t>(sourceSample) + sourceToFile_);
}

// The data first: the metadata never names samples that are not yet in the file.
bool SigmfWriter::WriteMeta() {
  if (std::fflush(data_) != 0) return Fail(SigmfDataPath(base_) + ": " + std::strerror(errno));
  if (meta_.captures.empty()) meta_.captures.push_back({0, 0, std::nullopt});
  if (auto error = ReplaceFile(SigmfMetaPath(base_), SigmfMetaText(meta_))) return Fail(*error);
  return true;
}

bool SigmfWriter::Close() {
  if (data_ == nullptr) return problem_.empty();
  const bool wrote = problem_.empty() ? WriteMeta() : false;
  const bool closed = std::fclose(data_) == 0;
  data_ = nullptr;
  if (!closed) Fail(SigmfDataPath(base_) + ": " + std::strerror(errno));
  return wrote && closed;
}

}  // namespace zelvoran::sdr
