#include "dsp/dsp_device.h"

#include <QDateTime>

#include "dsp/capture_device.h"
#include "dsp/source_factory.h"

namespace zelvoran::dsp {
namespace {

class DspEngine final : public DeviceEngine {
 public:
  explicit DspEngine(BoardInput input)
      : input_(std::move(input)), board_(*input_.audio, input_.setup) {}

  bool Step(std::vector<uint8_t>& out) override { return board_.Step(out); }
  double InputSeconds() const override { return board_.InputSeconds(); }
  void Receive(const uint8_t* bytes, size_t count) override { board_.Receive(bytes, count); }
  // A card's capture waits for its next block; live input ends only when the device closes.
  void Interrupt() override {
    if (input_.capture != nullptr) input_.capture->Stop();
  }

 private:
  BoardInput input_;
  SoftwareBoard board_;
};

}  // namespace

std::unique_ptr<EngineDevice> OpenDspDevice(const DspDeviceOptions& options, std::string& error,
                                            NoticeSink report) {
  DspOptions source = options.source;
  const bool recording = !source.input.empty();
  if (recording && !source.start) {
    source.start = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay() / 1000.0;
  }
  auto notices = std::make_unique<NoticeQueue>();
  BoardInput input;
  input.setup.notice = [queue = notices.get(), report](const std::string& text) {
    queue->Post({text, false});
    if (report) report(text);
  };
  if (!OpenBoardInput(source, input, error)) return nullptr;
  return std::make_unique<EngineDevice>(std::make_unique<DspEngine>(std::move(input)),
                                        std::move(notices), std::move(report),
                                        EngineDevice::Pacing{recording, options.speed});
}

}  // namespace zelvoran::dsp
