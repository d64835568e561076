// A SoapySDR module of the tests' own: a device that plays a SigMF recording as it was tuned, or
// a synthetic band rendered wherever it is tuned. Found as driver=sigmfplay with file=PATH (a
// recording: a retune to a frequency a later capture has skips to that capture) or
// scenario=PATH (a band scenario's JSON: a retune moves the band). settle=MS makes a retune as
// slow as a tuner's: the call takes that long, and the samples keep the old tuning for that long
// after it. timestamps=1 gives each read the hardware time of its first sample: the captures'
// core:datetime for a recording, the true time for a band (a GPS-disciplined device). The
// samples come as fast as they are read.
#include <SoapySDR/Device.hpp>
#include <SoapySDR/Formats.hpp>
#include <SoapySDR/Registry.hpp>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <thread>

#include "sdr/band_synth.h"
#include "sdr/sigmf_reader.h"

namespace {

using zelvoran::sdr::BandSynth;
using zelvoran::sdr::IqBlock;
using zelvoran::sdr::IqSource;
using zelvoran::sdr::SigmfReader;
using zelvoran::sdr::UtcStamp;

std::string Arg(const SoapySDR::Kwargs& args, const char* key) {
  const auto it = args.find(key);
  return it == args.end() ? std::string() : it->second;
}

long long Nanoseconds(const UtcStamp& at) {
  return at.seconds * 1000000000LL + static_cast<long long>(std::llround(at.fraction * 1e9));
}

class SigmfPlay final : public SoapySDR::Device {
 public:
  explicit SigmfPlay(const SoapySDR::Kwargs& args) {
    std::string error;
    if (const std::string file = Arg(args, "file"); !file.empty()) {
      reader_ = SigmfReader::Open(file, error);
      if (!reader_) throw std::runtime_error(error);
    } else if (const std::string scenario = Arg(args, "scenario"); !scenario.empty()) {
      auto read = zelvoran::sdr::ReadBandScenario(scenario, error);
      if (!read) throw std::runtime_error(error);
      synth_ = std::make_unique<BandSynth>(*read);
    } else {
      throw std::runtime_error("sigmfplay needs file=PATH or scenario=PATH");
    }
    timestamps_ = Arg(args, "timestamps") == "1";
    if (const std::string settle = Arg(args, "settle"); !settle.empty())
      settleS_ = std::stod(settle) / 1e3;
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
    if (rate != Source().SampleRate()) throw std::runtime_error("the recording's rate only");
  }
  double getSampleRate(int, size_t) const override { return Source().SampleRate(); }
  std::vector<double> listSampleRates(int, size_t) const override {
    return {Source().SampleRate()};
  }
  void setFrequency(int, size_t, double hz, const SoapySDR::Kwargs&) override {
    if (reader_) {
      const auto& captures = reader_->meta().captures;
      for (size_t i = 0; i < captures.size(); ++i) {
        if (captures[i].sampleStart >= played_ && captures[i].frequencyHz == hz)
          skipTo_ = captures[i].sampleStart;
      }
      return;
    }
    if (played_ == 0) {  // before the stream runs, nothing shows the settling
      synth_->Retune(hz);
      return;
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(settleS_));
    const auto settle = static_cast<uint64_t>(std::llround(settleS_ * Source().SampleRate()));
    pending_ = Pending{played_ + settle, hz};
  }
  // The tuning of the samples last read.
  double getFrequency(int, size_t) const override {
    return played_ == 0 ? Source().CentreHz() : tuned_;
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
    if (pending_ && played_ >= pending_->at) {
      synth_->Retune(pending_->hz);
      pending_.reset();
    }
    // The samples before a retune settles keep the old tuning, and no read straddles it.
    if (pending_)
      numElems = std::min<size_t>(numElems, static_cast<size_t>(pending_->at - played_));
    if (!Source().Read(block, numElems)) return SOAPY_SDR_STREAM_ERROR;
    played_ = block.firstSample + block.samples.size();
    tuned_ = block.centreHz;
    std::memcpy(buffs[0], block.samples.data(), block.samples.size() * sizeof(block.samples[0]));
    flags = 0;
    if (timestamps_ && synth_) {
      timeNs = Nanoseconds(synth_->TrueTimeOf(static_cast<double>(block.firstSample)));
      flags |= SOAPY_SDR_HAS_TIME;
    } else if (timestamps_ && block.captureUtc) {
      timeNs = Nanoseconds(block.captureUtc->Plus(
          static_cast<double>(block.firstSample - block.captureStart) / Source().SampleRate()));
      flags |= SOAPY_SDR_HAS_TIME;
    }
    return static_cast<int>(block.samples.size());
  }

 private:
  struct Pending {
    uint64_t at = 0;  // the first sample at the new tuning
    double hz = 0;
  };

  IqSource& Source() const {
    return reader_ ? static_cast<IqSource&>(*reader_) : static_cast<IqSource&>(*synth_);
  }

  std::unique_ptr<SigmfReader> reader_;
  std::unique_ptr<BandSynth> synth_;
  bool timestamps_ = false;
  double settleS_ = 0;
  double gain_ = 0;
  uint64_t played_ = 0;
  uint64_t skipTo_ = 0;
  std::optional<Pending> pending_;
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
