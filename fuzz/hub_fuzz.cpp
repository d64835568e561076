// Fuzzes the stream decoder through the hub: raw samples, the three messages, the eight
// waterfalls, the period analysis and the sounder table, as the program runs them. A short
// head sets what the user could have typed: the dial frequency, the receive delay, whether
// the calibration dialog is showing and each waterfall's period slot and chirp time.
#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "app/frequency_entry.h"
#include "app/receiver.h"
#include "app/settings.h"
#include "display/waterfall_controls.h"

namespace {

using namespace zelvoran;

constexpr size_t kHeadBytes = 6 + 3 * kWaterfalls;

class NoPump : public MessagePump {
 public:
  void ProcessMessages() override {}
  bool Terminated() const override { return false; }
};

class QuietView : public ReceiverView {
 public:
  void SetTimeText(const std::string&) override {}
  void SetLevelText(const std::string&) override {}
  void SetPpsLevelText(const std::string&) override {}
  void SetPpsTimingText(const std::string&) override {}
  void LogLineAdded(const std::string&) override {}
  void SetLogCaption(const std::string&) override {}
  void LogFileFailed(const std::string&) override {}
  void SetStatCaption(const std::string&) override {}
  void StatCellsChanged() override {}
  bool CalibrationShowing() const override { return calibrating; }
  void ShowDetectedTime(long double fraction) override {
    if (!(fraction >= 0 && fraction < 1)) __builtin_trap();
  }
  void WaterfallPictureChanged(int) override {}
  void WaterfallNextLabel(int, const std::string&) override {}
  bool calibrating = false;
};

std::string MillisecondsText(int32_t ms) {
  std::string fraction = std::to_string(ms % 1000);
  return std::to_string(ms / 1000) + "." + std::string(3 - fraction.size(), '0') + fraction;
}

void ApplyHead(Receiver& receiver, QuietView& view, const uint8_t* head) {
  ReceiverState& s = receiver.state();
  const uint32_t frequency = (head[0] | head[1] << 8 | head[2] << 16) % 300000u;
  ApplyFrequency(s, std::to_string(frequency / 10) + "." + std::to_string(frequency % 10));
  s.RxDelay = static_cast<int16_t>(head[3] | head[4] << 8) / 10000.0L;
  view.calibrating = (head[5] & 1) != 0;
  for (int i = 0; i < kWaterfalls; ++i) {
    const uint8_t* entry = head + 6 + 3 * i;
    if ((entry[0] & 0x80) != 0) continue;  // left idle
    Waterfall& w = receiver.waterfall(i);
    w.Reset();  // only the windows turned on: an idle one is never drawn
    w.PeriodIndex = static_cast<uint8_t>(entry[0] % kPeriodSlots);
    const int64_t periodMs = int64_t{w.Period()} * 1000;
    const int64_t ms = periodMs * (entry[1] | entry[2] << 8) / 65536;
    ApplyChirpTime(w, MillisecondsText(static_cast<int32_t>(ms)));
  }
}

void CheckInvariants(Receiver& receiver) {
  const ReceiverState& s = receiver.state();
  if (receiver.stats().StatCount() > kStatRows) __builtin_trap();
  if (s.RingHead >= kDetectRingSize || s.RingTail >= kDetectRingSize) __builtin_trap();
  for (int i = 0; i < kWaterfalls; ++i) {
    const Waterfall& w = receiver.waterfall(i);
    if (w.Row < -1 || w.Row > kCaptureRows) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // The waterfall pictures are drawn with fonts, which need a GUI application, not a screen.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  static QGuiApplication app(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  SerialPorts ports(nullptr);
  NoPump pump;
  QuietView view;
  Receiver receiver(ports, pump, view);
  receiver.ResetDecoder();
  ReadSettings(receiver.state(), "");
  receiver.stats().Start("22/12/2026 12:00:00");
  if (size >= kHeadBytes) {
    ApplyHead(receiver, view, data);
    data += kHeadBytes;
    size -= kHeadBytes;
  }
  receiver.Decode(data, size);
  CheckInvariants(receiver);
  return 0;
}
