#include "sdr/sdr_device.h"

#include "sdr/receiver_ionograms.h"
#include "sdr/sdr_board.h"
#include "sdr/sdr_input.h"

namespace zelvoran::sdr {
namespace {

SdrBoardSetup SetupOf(const SdrDeviceOptions& options, const SdrInput& input,
                      ReceiverIonograms& ionograms) {
  SdrBoardSetup setup;
  setup.block = [&ionograms](const IqBlock& b, const SampleClock& c) { ionograms.Take(b, c); };
  setup.dialHz = *options.source.dialHz;
  setup.ppsInjected = options.source.ppsInjected;
  setup.utc = input.utc.get();
  return setup;
}

class SdrEngine final : public dsp::DeviceEngine {
 public:
  // `notices` and `report` are where the ionograms' problems go.
  SdrEngine(SdrInput input, const SdrDeviceOptions& options, dsp::NoticeQueue& notices,
            dsp::NoticeSink report)
      : input_(std::move(input)),
        ionograms_(input_.source->SampleRate(), options.source.maxDelayS, options.source.out,
                   [&notices, report](const std::string& problem) {
                     notices.Post({problem, false});
                     if (report) report(problem);
                   }),
        board_(*input_.source, SetupOf(options, input_, ionograms_)) {}

  bool Step(std::vector<uint8_t>& out) override {
    const bool more = board_.Step(out);
    if (!more) ionograms_.Finish();
    return more;
  }
  double InputSeconds() const override { return board_.InputSeconds(); }
  void Receive(const uint8_t* bytes, size_t count) override { board_.Receive(bytes, count); }
  // The sounders of the receiver's table to make ionograms of, and where to write them.
  void Configure(std::string_view settings) override { ionograms_.Configure(settings); }
  // A device that went away says why; a recording just ends.
  std::string WhyEnded() const override {
    const std::string problem = input_.source->Problem();
    return problem.empty() ? DeviceEngine::WhyEnded() : problem;
  }

 private:
  SdrInput input_;
  ReceiverIonograms ionograms_;
  SdrBoard board_;
};

}  // namespace

std::unique_ptr<dsp::EngineDevice> OpenSdrDevice(const SdrDeviceOptions& options,
                                                 std::string& error, dsp::NoticeSink report) {
  SdrInput input;
  if (!OpenSdrInput(options.source, input, error)) return nullptr;
  const dsp::EngineDevice::Pacing pacing{!input.live, input.live ? 1.0 : options.speed};
  auto notices = std::make_unique<dsp::NoticeQueue>();
  auto engine = std::make_unique<SdrEngine>(std::move(input), options, *notices, report);
  return std::make_unique<dsp::EngineDevice>(std::move(engine), std::move(notices),
                                             std::move(report), pacing);
}

}  // namespace zelvoran::sdr
