// The termios device on a real pseudo-terminal, and the parity-marking parser behind it.
#include "platform/tty_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cerrno>
#include <ctime>

#include "platform/comm.h"
#include "platform/parmrk_parser.h"
#include "support/closing_sink.h"
#include "support/run_events.h"

namespace zelvoran {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ParmrkParserTest, UndoesTheKernelsMarking) {
  ParmrkParser parser;
  std::string events;
  auto feed = [&](const Bytes& b) {
    parser.Feed(
        b.data(), b.size(), [&](uint8_t d) { events += std::to_string(d) + " "; },
        [&] { events += "break "; }, [&] { events += "error "; });
  };
  feed({1, 0xFF, 0xFF, 2, 0xFF, 0x00, 0x00, 3, 0xFF, 0x00, 0x41, 4});
  feed({0xFF});  // a marking cut between two reads
  feed({0xFF, 5});
  EXPECT_EQ(events, "1 255 2 break 3 error 4 255 5 ");
}

class PtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slavePath_ = ptsname(master_);
  }
  void TearDown() override {
    if (master_ >= 0) ::close(master_);
  }

  Bytes ReadMaster() {
    Bytes got;
    uint8_t buffer[512];
    for (int i = 0; i < 50; ++i) {
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n > 0) got.insert(got.end(), buffer, buffer + n);
      if (n <= 0 && !got.empty()) break;
      testing::RunEventsFor(2);
    }
    return got;
  }

  int master_ = -1;
  std::string slavePath_;
};

TEST_F(PtyTest, BytesPassBothWaysIntactWithTheLiteral0xFF) {
  SerialPorts ports([&](std::string_view) { return TtyDevice::Open(slavePath_); });
  const int16_t id = ports.OpenComm("COM1", 8192, 256);
  ASSERT_EQ(id, 0);
  Dcb dcb;
  dcb.BaudRate = 19200;
  EXPECT_EQ(ports.SetCommState(dcb), 0);  // the modem lines fail on a pty; the port goes on

  const Bytes down = {0x00, 0xFF, 0xC0, 0x7F, 0xFF, 0xFF, 0x0A};
  ASSERT_EQ(::write(master_, down.data(), down.size()), static_cast<ssize_t>(down.size()));
  testing::RunEventsFor(50);
  uint8_t buffer[64];
  const int n = ports.ReadComm(id, buffer, sizeof buffer);
  EXPECT_EQ(Bytes(buffer, buffer + std::max(n, 0)), down);

  const Bytes up = {0xC0, 0x00, 0x00, 0xC0, 0x01, 0x3C, 0xFF, 0x0D};
  EXPECT_EQ(ports.WriteComm(id, up.data(), static_cast<int>(up.size())), 8);
  EXPECT_EQ(ReadMaster(), up);
}

TEST_F(PtyTest, AClosedFarEndStopsThePortWithoutSpinning) {
  SerialPorts ports([&](std::string_view) { return TtyDevice::Open(slavePath_); });
  const int16_t id = ports.OpenComm("COM1", 8192, 256);
  ASSERT_EQ(id, 0);
  ::close(master_);
  master_ = -1;
  const std::clock_t cpuBefore = std::clock();
  testing::RunEventsFor(300);
  const double cpuMs = 1000.0 * static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
  EXPECT_LT(cpuMs, 150.0);  // a hung-up descriptor left in the poll set would burn 300 ms
  EXPECT_EQ(ports.LostError(id), EIO);  // the system's reason, for the user
  uint8_t buffer[16];
  EXPECT_EQ(ports.ReadComm(id, buffer, 16), 0);
  EXPECT_EQ(ports.WriteComm(id, buffer, 16), 16);
  EXPECT_EQ(ports.CloseComm(id), 0);
}

// The layer takes from the kernel only what its receive queue can hold: the rest waits in the
// kernel (and then in the writer), so nothing is read only to be thrown away.
TEST_F(PtyTest, ReadsNoMoreThanTheReceiveQueueHolds) {
  SerialPorts ports([&](std::string_view) { return TtyDevice::Open(slavePath_); });
  const int16_t id = ports.OpenComm("COM1", 8192, 256);
  ASSERT_EQ(id, 0);
  Bytes written;
  // Until neither the kernel nor the queue takes more (a layer that drops would take all).
  for (int quiet = 0; quiet < 10 && written.size() < 64 * 1024;) {
    uint8_t chunk[512];
    for (size_t i = 0; i < sizeof chunk; ++i) {
      chunk[i] = static_cast<uint8_t>((written.size() + i) % 251);
    }
    const ssize_t n = ::write(master_, chunk, sizeof chunk);
    if (n > 0) {
      written.insert(written.end(), chunk, chunk + n);
      quiet = 0;
    } else {
      ++quiet;
    }
    testing::RunEventsFor(5);
  }
  ASSERT_GT(written.size(), 8192u + 1024u);
  ComStat status;
  EXPECT_EQ(ports.GetCommError(id, &status), 0);  // no overflow
  EXPECT_EQ(status.cbInQue, 8192);

  Bytes got;
  uint8_t buffer[1024];
  for (int i = 0; i < 200 && got.size() < written.size(); ++i) {
    for (int n; (n = ports.ReadComm(id, buffer, sizeof buffer)) > 0;) {
      got.insert(got.end(), buffer, buffer + n);
    }
    testing::RunEventsFor(5);
  }
  EXPECT_EQ(got, written);  // every byte, in order
}

// A running stream is read in gathered blocks, not byte by byte as it trickles in.
TEST_F(PtyTest, ReadsOfATrickleAreGathered) {
  struct Counting : DeviceEvents {
    void DeviceReceived(const uint8_t*, size_t count) override {
      ++deliveries;
      bytes += count;
    }
    void DeviceBreak() override {}
    void DeviceLineError() override {}
    void DeviceOverrun() override {}
    void DeviceWritable() override {}
    void DeviceLost(int) override {}
    size_t ReceiveRoom() const override { return 8192; }
    int deliveries = 0;
    size_t bytes = 0;
  } events;
  auto device = TtyDevice::Open(slavePath_);
  ASSERT_NE(device, nullptr);
  device->Attach(&events);
  const uint8_t four[] = {1, 2, 3, 4};
  QElapsedTimer clock;
  clock.start();
  size_t sent = 0;
  while (clock.elapsed() < 500) {  // four bytes every 2 ms, as a board writes
    if (::write(master_, four, sizeof four) == 4) sent += 4;
    testing::RunEventsFor(2);
  }
  testing::RunEventsFor(250);  // two and a half gathers
  device->Attach(nullptr);
  EXPECT_EQ(events.bytes, sent);
  EXPECT_LE(events.deliveries, 20);  // about one in 100 ms; ungathered it would be ~250
}

// The port closed (and the terminal opened again) from inside the notification of the
// device's read, with bytes left in the queue and more coming.
TEST_F(PtyTest, TheListenerMayCloseOrReopenThePortFromTheReadsNotification) {
  for (const bool reopen : {false, true}) {
    SCOPED_TRACE(reopen);
    SerialPorts ports([&](std::string_view) { return TtyDevice::Open(slavePath_); });
    testing::ClosingSink sink(ports, reopen);
    ASSERT_TRUE(sink.Open());
    const Bytes bytes(40, 0x41);
    sink.RunUntilTold(reopen ? 2 : 1, 5000,
                      [&] { (void)::write(master_, bytes.data(), bytes.size()); });
    EXPECT_EQ(sink.told, reopen ? 2 : 1);
    EXPECT_EQ(sink.reopened, reopen);
    tcflush(master_, TCIOFLUSH);
  }
}

TEST(TtyDeviceTest, APathThatIsNoTerminalDoesNotOpen) {
  EXPECT_EQ(TtyDevice::Open("/dev/null"), nullptr);
  EXPECT_EQ(TtyDevice::Open("/nonexistent/tty"), nullptr);
}

}  // namespace
}  // namespace zelvoran
