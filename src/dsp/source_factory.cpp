// A recording through libsndfile, or a sound card timed by NMEA, gpsd or the computer's
// clock; --seconds cuts the input short.
#include "dsp/source_factory.h"

#include <cmath>

#include "dsp/capture_device.h"
#include "dsp/live_sources.h"
#include "dsp/recording_source.h"

namespace zelvoran::dsp {
namespace {

class LimitedSource : public AudioSource {
 public:
  LimitedSource(std::unique_ptr<AudioSource> inner, double seconds)
      : inner_(std::move(inner)),
        left_(static_cast<size_t>(std::llround(seconds * inner_->SampleRate()))) {}
  int SampleRate() const override { return inner_->SampleRate(); }
  int Channels() const override { return inner_->Channels(); }
  size_t Read(float* interleaved, size_t maxFrames, double& hostSeconds) override {
    const size_t n =
        left_ == 0 ? 0 : inner_->Read(interleaved, std::min(maxFrames, left_), hostSeconds);
    left_ -= n;
    return n;
  }

 private:
  std::unique_ptr<AudioSource> inner_;
  size_t left_;
};

}  // namespace

bool OpenBoardInput(const DspOptions& options, BoardInput& input, std::string& error) {
  if (options.input.empty()) {
    auto capture = CaptureDevice::Open(options.device, error, input.setup.notice);
    if (!capture) return false;
    input.capture = capture.get();
    input.audio = std::move(capture);
    if (!options.nmea.empty()) input.utc = OpenNmeaUtc(options.nmea, options.nmeaBaud, error);
    if (!options.gpsd.empty()) input.utc = OpenGpsdUtc(options.gpsd, error);
    if (!error.empty()) return false;
  } else {
    input.audio = RecordingSource::Open(options.input, error);
    if (!input.audio) return false;
    input.setup.startSecondOfDay = *options.start;
  }
  const bool stereo = input.audio->Channels() == 2;
  input.setup.pps = options.pps.value_or(stereo ? PpsChannel::Right : PpsChannel::None);
  if (!stereo && input.setup.pps != PpsChannel::None) {
    error = "the input " + (options.input.empty() ? options.device : options.input) +
            " is mono: it has no channel for the PPS pulse";
    return false;
  }
  input.setup.utc = input.utc.get();
  input.setup.polarity = options.polarity;
  if (options.seconds) {
    input.audio = std::make_unique<LimitedSource>(std::move(input.audio), *options.seconds);
  }
  return true;
}

}  // namespace zelvoran::dsp
