// The serial layer's queues, error bits and notifications over a scripted device.
#include "platform/comm.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>

#include "platform/comm_errors.h"

#include "support/closing_sink.h"
#include "support/run_events.h"
#include "support/scripted_device.h"

namespace zelvoran {
namespace {

using Bytes = std::vector<uint8_t>;

struct Notifications : CommNotifySink {
  void WMCommNotify(uint16_t n) override { received.push_back(n); }
  std::vector<uint16_t> received;
};

TEST(SerialPortsTest, NamesAndIds) {
  SerialPorts ports([](std::string_view) { return std::make_unique<testing::ScriptedDevice>(); });
  EXPECT_EQ(ports.OpenComm("COM0", 8192, 256), IE_BADID);
  EXPECT_EQ(ports.OpenComm("LPT1", 8192, 256), IE_BADID);
  EXPECT_EQ(ports.OpenComm("COM3", 8192, 256), 2);
  EXPECT_EQ(ports.OpenComm("com3", 8192, 256), IE_OPEN);
  EXPECT_EQ(ports.CloseComm(2), 0);
  EXPECT_EQ(ports.CloseComm(2), -1);
  SerialPorts none([](std::string_view) -> std::unique_ptr<CommDevice> {
    errno = EACCES;
    return nullptr;
  });
  EXPECT_EQ(none.OpenComm("COM1", 8192, 256), IE_HARDWARE);
  EXPECT_EQ(none.LastOpenError(), EACCES);  // the reason is kept for the error box
  EXPECT_EQ(none.OpenComm("COM0", 8192, 256), IE_BADID);
  EXPECT_EQ(none.LastOpenError(), 0);  // no device was tried
  EXPECT_EQ(none.ReadComm(0, nullptr, 0), -1);
}

TEST(SerialPortsTest, BuildCommDcbReadsTheLineSettings) {
  Dcb dcb;
  EXPECT_EQ(SerialPorts::BuildCommDCB("COM1 1200,n,8,1", dcb), 0);
  EXPECT_EQ(dcb.BaudRate, 1200u);
  EXPECT_EQ(dcb.Parity, 0);
  EXPECT_EQ(dcb.ByteSize, 8);
  EXPECT_EQ(dcb.StopBits, 0);
  EXPECT_NE(SerialPorts::BuildCommDCB("COM1 fast", dcb), 0);
}

TEST(SerialPortsTest, ReceiveQueueOverflowsAtItsSizeAndSetsTheBit) {
  testing::ScriptedPort port;
  port.device->Receive(Bytes(8000, 1));
  port.device->Receive(Bytes(500, 2));
  ComStat status;
  EXPECT_EQ(port.ports.GetCommError(0, &status), CE_RXOVER);
  EXPECT_EQ(status.cbInQue, 8192);
  EXPECT_EQ(port.ports.GetCommError(0, &status), 0);  // cleared by reading it
  port.device->events->DeviceOverrun();               // bytes the driver could not keep
  EXPECT_EQ(port.ports.GetCommError(0, &status), CE_RXOVER);
  port.ports.FlushComm(0, kReceiveQueue);
  uint8_t buffer[16];
  EXPECT_EQ(port.ports.ReadComm(0, buffer, 16), 0);
}

TEST(SerialPortsTest, ReadIsNegativeWhileABreakIsPending) {
  testing::ScriptedPort port;
  port.device->Receive({1, 2, 3});
  port.device->events->DeviceBreak();
  uint8_t buffer[16];
  EXPECT_EQ(port.ports.ReadComm(0, buffer, 2), -2);
  EXPECT_EQ(port.ports.GetCommError(0, nullptr), CE_BREAK);
  EXPECT_EQ(port.ports.ReadComm(0, buffer, 16), 1);
}

TEST(SerialPortsTest, TransmitQueueHoldsItsSize) {
  testing::ScriptedPort port;
  port.device->accept = 0;
  const Bytes data(300, 7);
  EXPECT_EQ(port.ports.WriteComm(0, data.data(), 300), 256);
  EXPECT_EQ(port.ports.WriteComm(0, data.data(), 1), 0);
  port.ports.FlushComm(0, kTransmitQueue);
  EXPECT_EQ(port.ports.WriteComm(0, data.data(), 1), 1);
}

// A kernel holds what the port handed it; the port lets no more than its transmit queue's
// size be outstanding in the whole path, or a sender's timing goes wrong by seconds.
TEST(SerialPortsTest, TheTransmitQueueCountsWhatTheDeviceStillHolds) {
  testing::ScriptedPort port;
  Notifications sink;
  port.ports.EnableCommNotification(0, &sink, 16, 16);
  port.device->holdsOutput = true;
  const Bytes data(300, 7);
  EXPECT_EQ(port.ports.WriteComm(0, data.data(), 300), 256);
  EXPECT_EQ(port.ports.WriteComm(0, data.data(), 1), 0);
  ComStat status;
  port.ports.GetCommError(0, &status);
  EXPECT_EQ(status.cbOutQue, 256);
  testing::RunEventsFor(60);
  EXPECT_TRUE(sink.received.empty());  // the device still holds more than 16 bytes

  port.device->pending = 15;  // most of it has left on the line
  testing::RunEventsFor(60);
  EXPECT_EQ(sink.received, (std::vector<uint16_t>{CN_TRANSMIT}));
  port.ports.GetCommError(0, &status);
  EXPECT_EQ(status.cbOutQue, 15);
  EXPECT_EQ(port.ports.WriteComm(0, data.data(), 300), 241);
  EXPECT_EQ(port.device->sent.size(), 256u + 241u);
}

TEST(SerialPortsTest, NotificationsArriveOnTheEventLoop) {
  testing::ScriptedPort port;
  Notifications sink;
  port.ports.EnableCommNotification(0, &sink, 16, 16);
  port.device->Receive(Bytes(15, 1));
  EXPECT_TRUE(sink.received.empty());  // never inside the device's call
  testing::RunEventsFor(20);
  EXPECT_TRUE(sink.received.empty());  // below the threshold
  port.device->Receive(Bytes(1, 1));
  testing::RunEventsFor(20);
  EXPECT_EQ(sink.received, (std::vector<uint16_t>{CN_RECEIVE}));

  sink.received.clear();
  uint8_t buffer[64];
  port.ports.ReadComm(0, buffer, 64);
  port.device->Receive(Bytes(3, 1));  // a short tail is announced after a while
  testing::RunEventsFor(160);
  EXPECT_EQ(sink.received, (std::vector<uint16_t>{CN_RECEIVE}));

  sink.received.clear();
  const Bytes frame = {0xC0, 0x01, 0x3C};
  port.ports.WriteComm(0, frame.data(), 3);
  testing::RunEventsFor(20);
  EXPECT_EQ(sink.received, (std::vector<uint16_t>{CN_TRANSMIT}));

  sink.received.clear();
  port.ports.EnableCommNotification(0, nullptr, 0, 0);
  port.device->Receive(Bytes(100, 1));
  testing::RunEventsFor(20);
  EXPECT_TRUE(sink.received.empty());
}

// The receiver's tick costs one turn of the event loop: what the device's turn brought is told
// at its end, all of it in one notification.
TEST(SerialPortsTest, ADeviceTurnIsToldAtItsEndInOneNotification) {
  testing::ScriptedPort port;
  Notifications sink;
  port.ports.EnableCommNotification(0, &sink, 16, 16);
  port.device->accept = 0;
  const Bytes frame = {0xC0, 0x01, 0x3C};
  port.ports.WriteComm(0, frame.data(), 3);
  testing::RunEventsFor(20);
  ASSERT_TRUE(sink.received.empty());
  {
    const DeviceTurn turn(port.device->events);
    port.device->Receive(Bytes(20, 1));
    port.device->accept = 100;
    port.device->Writable();
    port.device->Receive(Bytes(20, 2));
    EXPECT_TRUE(sink.received.empty());  // never inside the device's call
  }
  EXPECT_EQ(sink.received, (std::vector<uint16_t>{CN_RECEIVE | CN_TRANSMIT}));
  testing::RunEventsFor(20);
  EXPECT_EQ(sink.received.size(), 1u);  // nothing queued behind it
  EXPECT_EQ(port.device->sent, frame);
}

// Setup or Quit chosen in a box's loop closes the port from inside its notification, while
// bytes wait in the queue and the device's turn is still on the stack.
TEST(SerialPortsTest, TheListenerMayCloseOrReplaceThePortFromItsNotification) {
  for (const bool reopen : {false, true}) {
    SCOPED_TRACE(reopen);
    std::vector<testing::ScriptedDevice*> devices;
    SerialPorts ports([&](std::string_view) {
      auto d = std::make_unique<testing::ScriptedDevice>();
      devices.push_back(d.get());
      return d;
    });
    testing::ClosingSink sink(ports, reopen);
    ASSERT_TRUE(sink.Open());
    devices.back()->ReceiveInTurn(Bytes(40, 1));
    EXPECT_EQ(sink.told, 1);
    EXPECT_EQ(ports.ReadComm(0, nullptr, 0), reopen ? 0 : -1);
    ASSERT_EQ(devices.size(), reopen ? 2u : 1u);
    if (reopen) {
      devices.back()->ReceiveInTurn(Bytes(40, 2));  // the new device is heard as ever
      EXPECT_EQ(sink.told, 2);
    }
    testing::RunEventsFor(20);  // nothing of the closed ports is left on the loop
    EXPECT_EQ(sink.told, reopen ? 2 : 1);
  }
}

// A box opened inside a notification runs its own loop, where the device's timer goes on: what
// it brings is told there, by a queued call, not held until the box closes.
TEST(SerialPortsTest, TurnsInsideTheListenersOwnLoopAreToldThere) {
  testing::ScriptedPort port;
  struct BoxOnFirst : CommNotifySink {
    void WMCommNotify(uint16_t n) override {
      received.push_back(n);
      if (received.size() > 1) return;
      device->ReceiveInTurn(Bytes(20, 2));
      inside = received.size();  // not back into this call
      testing::RunEventsFor(20);
    }
    testing::ScriptedDevice* device = nullptr;
    std::vector<uint16_t> received;
    size_t inside = 0;
  } sink;
  sink.device = port.device;
  port.ports.EnableCommNotification(0, &sink, 16, 16);
  port.device->ReceiveInTurn(Bytes(20, 1));
  EXPECT_EQ(sink.inside, 1u);
  EXPECT_EQ(sink.received, (std::vector<uint16_t>{CN_RECEIVE, CN_RECEIVE}));
  uint8_t buffer[64];
  EXPECT_EQ(port.ports.ReadComm(0, buffer, sizeof buffer), 40);
}

TEST(SerialPortsTest, AVanishedDeviceReadsEmptyAndSwallowsWrites) {
  testing::ScriptedPort port;
  port.device->Receive(Bytes(10, 1));
  EXPECT_EQ(port.ports.LostError(0), 0);
  port.device->events->DeviceLost(ENODEV);
  EXPECT_EQ(port.ports.LostError(0), ENODEV);
  uint8_t buffer[16];
  EXPECT_EQ(port.ports.ReadComm(0, buffer, 16), 0);
  port.device->Receive(Bytes(10, 1));
  EXPECT_EQ(port.ports.ReadComm(0, buffer, 16), 0);
  EXPECT_EQ(port.ports.WriteComm(0, buffer, 16), 16);
  EXPECT_TRUE(port.device->sent.empty());
  EXPECT_EQ(port.ports.CloseComm(0), 0);
}

TEST(SerialPortsTest, CommStateDrivesTheModemLinesFromTheFlagWord) {
  testing::ScriptedPort port;
  port.s.CommDcb.BaudRate = 57600;
  port.s.CommDcb.Flags = kDcbBinary;
  EXPECT_EQ(port.ports.SetCommState(port.s.CommDcb), 0);
  port.s.CommDcb.Flags = kDcbBinary | kDcbRtsDisable | kDcbDtrDisable;
  port.s.CommDcb.BaudRate = 1200;
  port.ports.SetCommState(port.s.CommDcb);
  ASSERT_EQ(port.device->lines.size(), 2u);
  EXPECT_TRUE(port.device->lines[0].dtr && port.device->lines[0].rts);
  EXPECT_EQ(port.device->lines[0].baud, 57600u);
  EXPECT_FALSE(port.device->lines[1].dtr || port.device->lines[1].rts);
  port.s.CommDcb.Id = 0xFF;  // the id of a port that never opened
  EXPECT_LT(port.ports.SetCommState(port.s.CommDcb), 0);
}

TEST(DeviceProblemTextTest, SaysWhyAndNamesTheGroupToJoinWhenRightsAreMissing) {
  char path[] = "/tmp/zelvoran-ttyXXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const std::string group = OwningGroup(path);
  EXPECT_FALSE(group.empty());
  EXPECT_EQ(DeviceProblemText(path, EACCES), std::string(path) +
                                                 ": Permission denied. Join the group \"" + group +
                                                 "\", which owns the device (sudo usermod -aG " +
                                                 group + " $USER), then log out and in again.");
  EXPECT_EQ(DeviceProblemText("/dev/ttyUSB0", EIO), "/dev/ttyUSB0: Input/output error");
  ::unlink(path);
}

}  // namespace
}  // namespace zelvoran
