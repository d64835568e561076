#include "sdr/sdr_device.h"

#include "sdr/sdr_board.h"
#include "sdr/sdr_input.h"

namespace zelvoran::sdr {
namespace {

SdrBoardSetup SetupOf(const SdrDeviceOptions& options, const SdrInput& input) {
  SdrBoardSetup setup;
  setup.dialHz = *options.source.dialHz;
  setup.ppsInjected = options.source.ppsInjected;
  setup.utc = input.utc.get();
  return setup;
}

class SdrEngine final : public dsp::DeviceEngine {
 public:
  SdrEngine(SdrInput input, const SdrDeviceOptions& options)
      : input_(std::move(input)), board_(*input_.source, SetupOf(options, input_)) {}

  bool Step(std::vector<uint8_t>& out) override { return board_.Step(out); }
  double InputSeconds() const override { return board_.InputSeconds(); }
  void Receive(const uint8_t* bytes, size_t count) override { board_.Receive(bytes, count); }
  // A device that went away says why; a recording just ends.
  std::string WhyEnded() const override {
    const std::string problem = input_.source->Problem();
    return problem.empty() ? DeviceEngine::WhyEnded() : problem;
  }

 private:
  SdrInput input_;
  SdrBoard board_;
};

}  // namespace

std::unique_ptr<dsp::EngineDevice> OpenSdrDevice(const SdrDeviceOptions& options,
                                                 std::string& error, dsp::NoticeSink report) {
  SdrInput input;
  if (!OpenSdrInput(options.source, input, error)) return nullptr;
  const dsp::EngineDevice::Pacing pacing{!input.live, input.live ? 1.0 : options.speed};
  return std::make_unique<dsp::EngineDevice>(std::make_unique<SdrEngine>(std::move(input), options),
                                             std::make_unique<dsp::NoticeQueue>(),
                                             std::move(report), pacing);
}

}  // namespace zelvoran::sdr
