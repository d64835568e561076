// The termios device on a real pseudo-terminal, and the parity-marking parser behind it.
#include "platform/tty_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <ctime>

#include "platform/comm.h"
#include "platform/parmrk_parser.h"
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
  uint8_t buffer[16];
  EXPECT_EQ(ports.ReadComm(id, buffer, 16), 0);
  EXPECT_EQ(ports.WriteComm(id, buffer, 16), 16);
  EXPECT_EQ(ports.CloseComm(id), 0);
}

TEST(TtyDeviceTest, APathThatIsNoTerminalDoesNotOpen) {
  EXPECT_EQ(TtyDevice::Open("/dev/null"), nullptr);
  EXPECT_EQ(TtyDevice::Open("/nonexistent/tty"), nullptr);
}

}  // namespace
}  // namespace zelvoran
