#include "sdr/sdr_input.h"

#include <cmath>

#include "dsp/live_sources.h"
#include "sdr/sigmf_reader.h"
#include "sdr/soapy_source.h"

namespace zelvoran::sdr {
namespace {

constexpr double kUsableShare = 0.47;  // of the rate either side of the centre

// Retunes a live source on its schedule (seconds of samples after the start) and ends the
// input after --seconds.
class ScheduledSource final : public IqSource {
 public:
  ScheduledSource(std::unique_ptr<IqSource> inner, std::vector<sdr::Retune> retunes,
                  std::optional<double> seconds)
      : inner_(std::move(inner)), retunes_(std::move(retunes)) {
    if (seconds) left_ = static_cast<uint64_t>(std::llround(*seconds * inner_->SampleRate()));
  }
  double SampleRate() const override { return inner_->SampleRate(); }
  double CentreHz() const override { return inner_->CentreHz(); }
  bool Retune(double hz) override { return inner_->Retune(hz); }
  std::string Problem() const override { return inner_->Problem(); }
  bool Read(IqBlock& block, size_t maxSamples) override {
    const double at = static_cast<double>(taken_) / SampleRate();
    while (next_ < retunes_.size() && retunes_[next_].atS <= at) {
      inner_->Retune(retunes_[next_++].centreHz);
    }
    if (left_ == 0) return false;
    if (!inner_->Read(block, std::min<uint64_t>(maxSamples, left_))) return false;
    left_ -= std::min<uint64_t>(left_, block.samples.size());
    taken_ += block.samples.size();
    return true;
  }

 private:
  std::unique_ptr<IqSource> inner_;
  std::vector<sdr::Retune> retunes_;
  size_t next_ = 0;
  uint64_t taken_ = 0;
  uint64_t left_ = UINT64_MAX;
};

}  // namespace

bool OpenSdrInput(const SdrOptions& options, SdrInput& input, std::string& error) {
  if (options.input.empty()) {
    SoapySetup setup{options.device, options.rate, *options.centreHz, options.gainDb};
    auto soapy = SoapySource::Open(setup, error);
    if (!soapy) return false;
    input.hardware = soapy->Hardware();
    input.source = std::move(soapy);
    input.live = true;
    if (!options.nmea.empty()) input.utc = dsp::OpenNmeaUtc(options.nmea, options.nmeaBaud, error);
    if (!options.gpsd.empty()) input.utc = dsp::OpenGpsdUtc(options.gpsd, error);
    if (!error.empty()) return false;
  } else {
    auto reader = SigmfReader::Open(options.input, error);
    if (!reader) return false;
    input.hardware = reader->meta().hardware;
    input.source = std::move(reader);
  }
  if (options.dialHz) {
    const double offset = *options.dialHz - input.source->CentreHz();
    if (std::abs(offset) > kUsableShare * input.source->SampleRate()) {
      error = "the dial " + std::to_string(std::lround(*options.dialHz / 1e3)) +
              " kHz is outside the tuned band, " +
              std::to_string(
                  std::lround((input.source->CentreHz() - input.source->SampleRate() / 2) / 1e3)) +
              " to " +
              std::to_string(
                  std::lround((input.source->CentreHz() + input.source->SampleRate() / 2) / 1e3)) +
              " kHz";
      return false;
    }
  }
  input.source =
      std::make_unique<ScheduledSource>(std::move(input.source), options.retunes, options.seconds);
  return true;
}

}  // namespace zelvoran::sdr
