// UTC seconds of PPS edges from a serial GPS on a pseudo-terminal, read directly through
// the serial layer and through a gpsd started on that terminal. Each test feeds one
// sentence a second, as a receiver does, a little after the edge it names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "dsp/gpsd_utc.h"
#include "dsp/host_clock.h"
#include "dsp/live_sources.h"
#include "dsp/nmea_utc.h"
#include "support/loopback_port.h"
#include "support/temp_dir.h"

namespace zelvoran::dsp {
namespace {

std::string Sentence(const std::string& body) {
  unsigned sum = 0;
  for (char c : body) sum ^= static_cast<unsigned char>(c);
  char tail[8];
  std::snprintf(tail, sizeof tail, "*%02X\r\n", sum);
  return "$" + body + tail;
}

std::string Hhmmss(int32_t second) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d%02d%02d.00", second / 3600, second / 60 % 60, second % 60);
  return text;
}

std::string Rmc(int32_t second, char status) {
  return Sentence("GPRMC," + Hhmmss(second) + "," + status +
                  ",5230.1000,N,01322.5000,E,0.0,0.0,221226,,," + (status == 'A' ? "A" : "N"));
}

std::string Zda(int32_t second) {
  return Sentence("GPZDA," + Hhmmss(second) + ",22,12,2026,00,00");
}

void SleepUntil(double realtime) {
  const double wait = realtime - RealtimeSeconds();
  if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

class GpsPty : public ::testing::Test {
 protected:
  void SetUp() override {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = ptsname(master_);
  }
  void TearDown() override {
    if (master_ >= 0) ::close(master_);
  }

  void Send(const std::string& text) const {
    ASSERT_EQ(::write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  int master_ = -1;
  std::string slave_;
};

TEST_F(GpsPty, SerialGpsNamesEachEdgeOnceItsLatencyIsKnownAndNoneWithoutAFix) {
  std::string error;
  std::unique_ptr<UtcSource> utc = OpenNmeaUtc(slave_, 4800, error);
  ASSERT_NE(utc, nullptr) << error;
  const int32_t first = 86398;  // the seconds cross midnight
  const double start = RealtimeSeconds() + 0.2;
  for (int k = 0; k < 4; ++k) {
    const double edge = start + k;
    SleepUntil(edge);
    const int32_t expected = k == 0 ? -1 : (first + k) % 86400;
    EXPECT_EQ(utc->SecondOfEdge(edge), expected) << k;
    SleepUntil(edge + 0.12);
    // Noise, a sentence with a bad checksum and one of no interest come too.
    Send("\x13garbage\r\n$GPRMC,000000,A,,,,,,,,,*00\r\n" + Sentence("GPGSV,1,1,00") +
         Rmc((first + k) % 86400, 'A') + Zda((first + k) % 86400));
  }
  // The fix lost: RMC says V, and a ZDA alone names nothing.
  SleepUntil(start + 4);
  Send(Rmc(2, 'V'));
  SleepUntil(start + 5);
  EXPECT_EQ(utc->SecondOfEdge(start + 5), -1);
  Send(Zda(3));
  SleepUntil(start + 6);
  EXPECT_EQ(utc->SecondOfEdge(start + 6), -1);
}

// Unplugged, the GPS names nothing; plugged in again under its name, it is read again.
TEST_F(GpsPty, ASerialGpsPluggedInAgainIsReadAgain) {
  zelvoran::testing::TempDir dir;
  const std::string link = dir.File("gps");
  ASSERT_EQ(::symlink(slave_.c_str(), link.c_str()), 0);
  std::string error;
  std::unique_ptr<UtcSource> utc = OpenNmeaUtc(link, 9600, error);
  ASSERT_NE(utc, nullptr) << error;
  const int32_t first = 30000;
  const double start = RealtimeSeconds() + 0.2;
  auto edge = [&](int k, int fd) {
    SleepUntil(start + k);
    const int32_t named = utc->SecondOfEdge(start + k);
    SleepUntil(start + k + 0.1);
    const std::string rmc = Rmc(first + k, 'A');
    if (fd >= 0) {
      EXPECT_EQ(::write(fd, rmc.data(), rmc.size()), static_cast<ssize_t>(rmc.size()));
    }
    return named;
  };
  edge(0, master_);
  EXPECT_EQ(edge(1, master_), first + 1);
  ::close(master_);  // unplugged
  master_ = -1;
  EXPECT_EQ(edge(2, -1), -1);
  const int again = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(again, 0);
  ASSERT_EQ(grantpt(again), 0);
  ASSERT_EQ(unlockpt(again), 0);
  ASSERT_EQ(::unlink(link.c_str()), 0);
  ASSERT_EQ(::symlink(ptsname(again), link.c_str()), 0);
  SleepUntil(start + 5);  // the next look for it
  edge(5, again);
  EXPECT_EQ(edge(6, again), first + 6);
  ::close(again);
}

TEST_F(GpsPty, SerialGpsOpenErrorsSayWhy) {
  struct Case {
    std::string device;
    int baud;
    std::string says;
  };
  const Case cases[] = {
      {slave_, 9600, ""},
      {slave_, 115200, ""},
      {slave_, 2400, "baud"},
      {slave_, 0, "baud"},
      {"/dev/null", 9600, "/dev/null"},
      {"/nonexistent/ttyACM9", 9600, "No such file"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto utc = OpenNmeaUtc(c.device, c.baud, error);
    if (c.says.empty()) {
      EXPECT_NE(utc, nullptr) << error;
    } else {
      EXPECT_EQ(utc, nullptr);
      EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
  }
}

TEST_F(GpsPty, GpsdOnTheTerminalNamesTheEdges) {
  QString gpsd = QStandardPaths::findExecutable("gpsd");
  if (gpsd.isEmpty()) gpsd = QStandardPaths::findExecutable("gpsd", {"/usr/sbin", "/sbin"});
  if (gpsd.isEmpty()) GTEST_SKIP() << "gpsd is not installed";
  const int port = zelvoran::testing::FreeLoopbackPort();
  ASSERT_GT(port, 0);
  // In the foreground, on loopback only, reading the terminal without reconfiguring it.
  QProcess daemon;
  const QStringList arguments{
      "-N", "-n", "-b", "-S", QString::number(port), QString::fromStdString(slave_)};
  daemon.start(gpsd, arguments);
  if (!daemon.waitForStarted(5000)) GTEST_SKIP() << "gpsd does not start";

  std::unique_ptr<UtcSource> utc;
  std::string error;
  const std::string address = "127.0.0.1:" + std::to_string(port);
  for (int i = 0; i < 50 && !utc; ++i) {
    utc = OpenGpsdUtc(address, error);
    if (!utc) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (!utc) {
    daemon.kill();
    daemon.waitForFinished();
    GTEST_SKIP() << "gpsd does not answer: " << error;
  }

  // gpsd takes some seconds to recognise the receiver; then three edges in a row are named.
  double start = RealtimeSeconds() + 0.2;
  auto nameThree = [&]() {
    int named = 0;
    for (int k = 0; k < 20 && named < 3; ++k) {
      const double edge = start + k;
      SleepUntil(edge);
      const auto second = static_cast<int32_t>(static_cast<int64_t>(edge) % 86400);
      const int32_t got = utc->SecondOfEdge(edge);
      if (got != -1) {
        EXPECT_EQ(got, second) << k;
        ++named;
      }
      SleepUntil(edge + 0.05);
      Send(Rmc(second, 'A'));
    }
    return named;
  };
  EXPECT_EQ(nameThree(), 3);

  // The daemon restarted: nothing is named while it is away, and then its reports again.
  daemon.terminate();
  daemon.waitForFinished(5000);
  start = RealtimeSeconds() + 0.2;
  SleepUntil(start + 0.5);
  EXPECT_EQ(utc->SecondOfEdge(start), -1);
  daemon.start(gpsd, arguments);
  ASSERT_TRUE(daemon.waitForStarted(5000));
  start = RealtimeSeconds() + 0.2;
  EXPECT_EQ(nameThree(), 3);
  utc.reset();
  daemon.terminate();
  daemon.waitForFinished(5000);
}

TEST(GpsdAddressTest, HostAndPort) {
  struct Case {
    std::string text;
    bool ok;
    std::string host, port;
  };
  const Case cases[] = {
      {"localhost:2947", true, "localhost", "2947"},
      {"gps.local", true, "gps.local", "2947"},
      {"[::1]:3000", true, "::1", "3000"},
      {"[::1]", true, "::1", "2947"},
      {"", false, "", ""},
      {":2947", false, "", ""},
      {"host:", false, "", ""},
      {"host:29x7", false, "", ""},
      {"[::1:2947", false, "", ""},
  };
  for (const Case& c : cases) {
    std::string host, port;
    EXPECT_EQ(SplitHostPort(c.text, host, port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(host, c.host) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
  std::string error;
  EXPECT_EQ(OpenGpsdUtc("host:29x7", error), nullptr);
  EXPECT_NE(error.find("HOST:PORT"), std::string::npos) << error;
}

}  // namespace
}  // namespace zelvoran::dsp
