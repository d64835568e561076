// A dataset whose length is not a whole number of samples, or shorter than its captures say, is
// refused rather than read misaligned; a short read later (the file cut while being read) ends
// the input and says so. Neither file is waited on: a FIFO or a device in their place is refused,
// and the metadata is read whole only up to a size no recording's needs.
#include "sdr/sigmf_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/regular_file.h"
#include "platform/small_file.h"

namespace zelvoran::sdr {
namespace {

constexpr size_t kMostMetaBytes = 64 << 20;

bool ReadMetaText(const std::string& path, std::string& text, std::string& error) {
  SmallFile file = ReadSmallFile(path, kMostMetaBytes);
  if (!file.found) {
    error = path + ": " + std::strerror(ENOENT);
    return false;
  }
  if (!file.problem.empty()) {
    error = file.problem;
    return false;
  }
  text = std::move(file.bytes);
  return true;
}

// The first capture that starts past the data's last sample, if any.
std::optional<size_t> CaptureBeyond(const SigmfMeta& meta, uint64_t total) {
  for (size_t i = 0; i < meta.captures.size(); ++i) {
    if (meta.captures[i].sampleStart > total) return i;
  }
  return std::nullopt;
}

}  // namespace

std::unique_ptr<SigmfReader> SigmfReader::Open(const std::string& path, std::string& error) {
  const std::string base = SigmfBase(path);
  const std::string metaPath = SigmfMetaPath(base);
  std::string text;
  if (!ReadMetaText(metaPath, text, error)) return nullptr;
  auto meta = ParseSigmfMeta(text, error);
  if (!meta) {
    error = metaPath + ": " + error;
    return nullptr;
  }
  const std::string dataPath = SigmfDataPath(base);
  const int fd = OpenRegularFile(dataPath, O_RDONLY, error);
  if (fd < 0) return nullptr;
  struct stat info {};
  std::FILE* data = ::fstat(fd, &info) == 0 ? ::fdopen(fd, "rb") : nullptr;
  if (data == nullptr) {
    error = dataPath + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  const uint64_t size = static_cast<uint64_t>(info.st_size);
  const uint64_t sampleBytes = BytesPerSample(meta->format);
  if (size % sampleBytes != 0) {
    error = dataPath + ": " + std::to_string(size) + " bytes is not a whole number of " +
            SampleFormatName(meta->format) + " samples";
    std::fclose(data);
    return nullptr;
  }
  const uint64_t total = size / sampleBytes;
  if (const auto beyond = CaptureBeyond(*meta, total)) {
    error = dataPath + ": holds " + std::to_string(total) + " samples, but capture " +
            std::to_string(*beyond) + " of " + metaPath + " starts at sample " +
            std::to_string(meta->captures[*beyond].sampleStart);
    std::fclose(data);
    return nullptr;
  }
  return std::unique_ptr<SigmfReader>(new SigmfReader(std::move(*meta), data, total, dataPath));
}

SigmfReader::SigmfReader(SigmfMeta meta, std::FILE* data, uint64_t total, std::string dataPath)
    : meta_(std::move(meta)), data_(data), total_(total), dataPath_(std::move(dataPath)) {}

SigmfReader::~SigmfReader() {
  std::fclose(data_);
}

size_t SigmfReader::CaptureAt(uint64_t sample) const {
  const auto after =
      std::upper_bound(meta_.captures.begin(), meta_.captures.end(), sample,
                       [](uint64_t s, const SigmfCapture& c) { return s < c.sampleStart; });
  return static_cast<size_t>(after - meta_.captures.begin()) - 1;
}

double SigmfReader::CentreHz() const {
  return meta_.captures[CaptureAt(next_)].frequencyHz;
}

bool SigmfReader::Read(IqBlock& block, size_t maxSamples) {
  if (next_ >= total_ || maxSamples == 0) return false;
  const size_t index = CaptureAt(next_);
  const SigmfCapture& capture = meta_.captures[index];
  uint64_t end = total_;
  if (index + 1 < meta_.captures.size()) end = std::min(end, meta_.captures[index + 1].sampleStart);
  const size_t count = static_cast<size_t>(std::min<uint64_t>(maxSamples, end - next_));
  const size_t sampleBytes = BytesPerSample(meta_.format);
  bytes_.resize(count * sampleBytes);
  const size_t got = std::fread(bytes_.data(), sampleBytes, count, data_);
  if (got == 0) {
    problem_ = dataPath_ + ": the data ended at sample " + std::to_string(next_) + " of " +
               std::to_string(total_);
    return false;
  }
  block.samples.resize(got);
  DecodeSamples(meta_.format, bytes_.data(), got, block.samples.data());
  block.firstSample = next_;
  block.sampleRate = meta_.sampleRate;
  block.centreHz = capture.frequencyHz;
  block.captureStart = capture.sampleStart;
  block.captureUtc = capture.datetime;
  block.hardwareTimeNs.reset();
  block.hostSeconds = std::numeric_limits<double>::quiet_NaN();
  next_ += got;
  return true;
}

}  // namespace zelvoran::sdr
