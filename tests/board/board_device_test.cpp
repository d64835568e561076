// The in-process board stand-in behind the serial layer, run fast: two simulated hours of
// the default scenario reach the receiver whole.
#include "board/board_device.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "support/closing_sink.h"
#include "support/hub_fixture.h"

namespace zelvoran::board {
namespace {

struct Notified : CommNotifySink {
  explicit Notified(Receiver& r) : receiver(r) {}
  void WMCommNotify(uint16_t n) override { receiver.WMCommNotify(n); }
  Receiver& receiver;
};

TEST(BoardDeviceTest, FastStandInDeliversEveryDetectionThroughThePort) {
  BoardSetup setup;
  setup.startMs = 10 * 3600 * 1000;
  const BoardDevice* device = nullptr;
  zelvoran::testing::StillPump pump;
  zelvoran::testing::RecordingView view;
  SerialPorts ports([&](std::string_view) {
    auto d = std::make_unique<BoardDevice>(SimOptions{4000, ""}, setup);
    device = d.get();
    return d;
  });
  Receiver receiver(ports, pump, view);
  ReadSettings(receiver.state(), "");
  receiver.ResetDecoder();
  receiver.state().ComPortName = "COM1";
  receiver.state().UsbFrequency = 71500;
  ASSERT_TRUE(receiver.OpenPort());
  Notified sink(receiver);
  receiver.StartStream(&sink);
  receiver.SendSettings();

  const int64_t endMs = setup.startMs + 2 * 3600 * 1000;
  QElapsedTimer wall;
  wall.start();
  while (device->program().nowMs() < endMs && wall.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  }
  ASSERT_GE(device->program().nowMs(), endMs) << "the stand-in fell behind";
  EXPECT_EQ(device->program().thresholdQuarterDb(), 60);  // the settings reached it

  // Every sweep reported up to 10 s before the end is in the log, one line each.
  int expected = 0;
  for (size_t i = 0; i < setup.scenario.sounders.size(); ++i) {
    for (int64_t k = 0; device->program().SweepAtDial(i, k) * 1000 < endMs - 10000; ++k) {
      if (device->program().SweepAtDial(i, k) * 1000 >= setup.startMs &&
          device->program().Heard(i, k)) {
        ++expected;
      }
    }
  }
  const auto lines = view.All("ChpLog");
  EXPECT_GE(static_cast<int>(lines.size()), expected);
  EXPECT_LE(static_cast<int>(lines.size()), expected + 6);
  EXPECT_EQ(receiver.stats().StatCount(), setup.scenario.sounders.size());
  receiver.ClosePort();
}

// A fast stand-in runs as fast as the receiver reads: a queue read empty is filled again at
// once, not at the next 40 ms beat, and never past what it holds.
TEST(BoardDeviceTest, AQueueReadEmptyIsFilledAgainAtOnceAndNeverOverfilled) {
  constexpr uint16_t kQueue = 8192;
  SerialPorts ports([&](std::string_view) {
    return std::make_unique<BoardDevice>(SimOptions{100000, ""}, BoardSetup{});
  });
  const int16_t id = ports.OpenComm("COM1", kQueue, 1024);
  ASSERT_GE(id, 0);
  ComStat status{};
  QElapsedTimer wall;
  wall.start();
  while (status.cbInQue < kQueue / 2 && wall.elapsed() < 10000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    ports.GetCommError(id, &status);
  }
  uint8_t buffer[256];
  for (int round = 0; round < 20; ++round) {
    ASSERT_GE(status.cbInQue, kQueue / 2) << round;
    while (ports.ReadComm(id, buffer, sizeof buffer) > 0) {
    }
    QCoreApplication::processEvents();                       // no wait: the refill is due now
    EXPECT_EQ(ports.GetCommError(id, &status), 0) << round;  // nothing lost to a full queue
    EXPECT_LE(status.cbInQue, kQueue);
  }
  ports.CloseComm(id);
}

// The stand-in's tick tells the receiver within its own turn; the receiver may close the port
// (and open it again) right there, while the stand-in's bytes wait in the queue.
TEST(BoardDeviceTest, TheReceiverMayCloseOrReopenThePortFromTheTicksNotification) {
  for (const bool reopen : {false, true}) {
    SCOPED_TRACE(reopen);
    int opened = 0;
    SerialPorts ports([&](std::string_view) {
      ++opened;
      return std::make_unique<BoardDevice>(SimOptions{1, ""}, BoardSetup{});
    });
    zelvoran::testing::ClosingSink sink(ports, reopen);
    ASSERT_TRUE(sink.Open());
    sink.RunUntilTold(reopen ? 2 : 1, 5000);
    EXPECT_EQ(sink.told, reopen ? 2 : 1);
    EXPECT_EQ(opened, reopen ? 2 : 1);
  }
}

}  // namespace
}  // namespace zelvoran::board
