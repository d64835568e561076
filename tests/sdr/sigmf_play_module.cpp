// A SoapySDR module of the tests' own: a device that plays a SigMF recording as it was tuned.
// Found as driver=sigmfplay with file=PATH; timestamps=1 gives each read the hardware time of
// its first sample from the captures' core:datetime. A retune to a frequency a later capture
// has skips to that capture; the samples come as fast as they are read.
#include <SoapySDR/Device.hpp>
#include <SoapySDR/Formats.hpp>
#include <SoapySDR/Registry.hpp>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "sdr/sigmf_reader.h"

namespace {

using zelvoran::sdr::IqBlock;
using zelvoran::sdr::SigmfReader;

class SigmfPlay final : public SoapySDR::Device {
 public:
  explicit SigmfPlay(const SoapySDR::Kwargs& args) {
    const auto file = args.find("file");
    if (file == args.end()) throw std::runtime_error("sigmfplay needs file=PATH");
    std::string error;
    reader_ = SigmfReader::Open(file->second, error);
    if (!reader_) throw std::runtime_error(error);
    const auto stamps = args.find("timestamps");
    timestamps_ = stamps != args.end() && stamps->second == "1";
  }

  std::string getDriverKey() const override { return "sigmfplay"; }
  std::string getHardwareKey() const override { return "sigmfplay"; }
  size_t getNumChannels(int) const override { return 1; }
  std::vector<std::string> getStreamFormats(int, size_t) const override { return {SOAPY_SDR_CF32}; }
  std::string getNativeStreamFormat(int, size_t, double& fullScale) const override {
    fullScale = 1;
    return SOAPY_SDR_CF32;
  }
  void setSampleRate(int, size_t, double rate) override {
    if (rate != reader_->SampleRate()) throw std::runtime_error("the recording's rate only");
  }
  double getSampleRate(int, size_t) const override { return reader_->SampleRate(); }
  std::vector<double> listSampleRates(int, size_t) const override {
    return {reader_->SampleRate()};
  }
  void setFrequency(int, size_t, double hz, const SoapySDR::Kwargs&) override {
    const auto& captures = reader_->meta().captures;
    for (size_t i = 0; i < captures.size(); ++i) {
      if (captures[i].sampleStart >= played_ && captures[i].frequencyHz == hz)
        skipTo_ = captures[i].sampleStart;
    }
  }
  // The tuning of the samples last read.
  double getFrequency(int, size_t) const override {
    return played_ == 0 ? reader_->CentreHz() : tuned_;
  }
  bool hasGainMode(int, size_t) const override { return true; }
  void setGainMode(int, size_t, bool) override {}
  void setGain(int, size_t, double db) override { gain_ = db; }
  double getGain(int, size_t) const override { return gain_; }
  bool hasHardwareTime(const std::string&) const override { return timestamps_; }

  SoapySDR::Stream* setupStream(int direction, const std::string& format,
                                const std::vector<size_t>&, const SoapySDR::Kwargs&) override {
    if (direction != SOAPY_SDR_RX || format != SOAPY_SDR_CF32)
      throw std::runtime_error("CF32 RX only");
    return reinterpret_cast<SoapySDR::Stream*>(this);
  }
  void closeStream(SoapySDR::Stream*) override {}
  int activateStream(SoapySDR::Stream*, int, long long, size_t) override { return 0; }
  int deactivateStream(SoapySDR::Stream*, int, long long) override { return 0; }

  int readStream(SoapySDR::Stream*, void* const* buffs, size_t numElems, int& flags,
                 long long& timeNs, long) override {
    IqBlock block;
    while (played_ < skipTo_ && reader_->Read(block, static_cast<size_t>(skipTo_ - played_))) {
      played_ += block.samples.size();
    }
    if (!reader_->Read(block, numElems)) return SOAPY_SDR_STREAM_ERROR;
    played_ = block.firstSample + block.samples.size();
    tuned_ = block.centreHz;
    std::memcpy(buffs[0], block.samples.data(), block.samples.size() * sizeof(block.samples[0]));
    flags = 0;
    if (timestamps_ && block.captureUtc) {
      const auto at = block.captureUtc->Plus(
          static_cast<double>(block.firstSample - block.captureStart) / reader_->SampleRate());
      timeNs = at.seconds * 1000000000LL + static_cast<long long>(std::llround(at.fraction * 1e9));
      flags |= SOAPY_SDR_HAS_TIME;
    }
    return static_cast<int>(block.samples.size());
  }

 private:
  std::unique_ptr<SigmfReader> reader_;
  bool timestamps_ = false;
  double gain_ = 0;
  uint64_t played_ = 0;
  uint64_t skipTo_ = 0;
  double tuned_ = 0;
};

SoapySDR::KwargsList Find(const SoapySDR::Kwargs& args) {
  const auto driver = args.find("driver");
  if (driver != args.end() && driver->second != "sigmfplay") return {};
  SoapySDR::Kwargs found = args;
  found["driver"] = "sigmfplay";
  found["label"] = "SigMF player of the tests";
  return {found};
}

SoapySDR::Device* Make(const SoapySDR::Kwargs& args) {
  return new SigmfPlay(args);
}

const SoapySDR::Registry kRegistry("sigmfplay", &Find, &Make, SOAPY_SDR_ABI_VERSION);

}  // namespace
