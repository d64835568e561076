// The engine device's pacing: a recording waits for the receiver to listen, a few seconds at
// most; live input never waits.
#include "dsp/engine_device.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

namespace zelvoran::dsp {
namespace {

// A tenth of a second of input a step, ten bytes of stream each, for ten seconds.
class TenthsEngine final : public DeviceEngine {
 public:
  bool Step(std::vector<uint8_t>& out) override {
    out.assign(10, 0x55);
    return ++steps_ < 100;
  }
  double InputSeconds() const override { return steps_ / 10.0; }
  void Receive(const uint8_t*, size_t) override {}

 private:
  std::atomic<int> steps_{0};
};

class Bytes final : public DeviceEvents {
 public:
  void DeviceReceived(const uint8_t*, size_t count) override { received += count; }
  void DeviceBreak() override {}
  void DeviceLineError() override {}
  void DeviceOverrun() override {}
  void DeviceWritable() override {}
  void DeviceLost(int) override {}
  size_t ReceiveRoom() const override { return 1 << 20; }
  size_t received = 0;
};

// What reaches a listener that never sets the line, within `ms`.
size_t ReceivedUnset(EngineDevice::Pacing pacing, int ms) {
  EngineDevice device(std::make_unique<TenthsEngine>(), std::make_unique<NoticeQueue>(), {},
                      pacing);
  Bytes events;
  device.Attach(&events);
  QElapsedTimer timer;
  timer.start();
  while (events.received == 0 && timer.elapsed() < ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  device.Attach(nullptr);
  return events.received;
}

TEST(EngineDeviceTest, OnlyARecordingWaitsForTheLineAndNoLongerThanItsHold) {
  using std::chrono::hours;
  using std::chrono::seconds;
  EXPECT_GT(ReceivedUnset({false, 1000, hours(1)}, 20000), 0u) << "live input";
  EXPECT_GT(ReceivedUnset({true, 1000, seconds(0)}, 20000), 0u) << "a recording, hold over";
  EXPECT_EQ(ReceivedUnset({true, 1000, hours(1)}, 500), 0u) << "a recording, held";
}

}  // namespace
}  // namespace zelvoran::dsp
