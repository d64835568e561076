// Live capture through PortAudio from an ALSA device that plays a file: ALSA's "file"
// plugin with an input file, on the "null" device, set up in a configuration of the
// test's own.
#include "dsp/capture_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QProcess>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "dsp/host_clock.h"
#include "dsp/live_sources.h"
#include "support/temp_dir.h"

namespace zelvoran::dsp {
namespace {

constexpr int kFrames = 48000;

// Left: a ramp that names each frame; right: a pulse train.
float Left(int i) {
  return static_cast<float>(i % 20000) / 20000.0f - 0.5f;
}
float Right(int i) {
  return i % 4800 < 48 ? 0.8f : -0.1f;
}

class AlsaFileDevice : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new testing::TempDir;
    std::vector<float> frames;
    for (int i = 0; i < kFrames; ++i) {
      frames.push_back(Left(i));
      frames.push_back(Right(i));
    }
    std::ofstream(dir_->File("in.raw"), std::ios::binary)
        .write(reinterpret_cast<const char*>(frames.data()),
               static_cast<std::streamsize>(frames.size() * sizeof(float)));
    // This configuration alone, so the machine's own devices and sound-server plugins stay
    // out of the test. ALSA reads it once per process: it holds for the whole suite.
    testing::WriteFile(
        dir_->File("asound.conf"),
        "pcm.null { type null }\npcm.default null\n"
        "pcm.zelvoran_test_file {\n type file\n slave.pcm null\n"
        " file \"/dev/null\"\n infile \"" +
            dir_->File("in.raw") +
            "\"\n format raw\n}\n"
            "pcm.zelvoran_test_spare { type file\n slave.pcm null\n file \"/dev/null\" }\n");
    setenv("ALSA_CONFIG_PATH", dir_->File("asound.conf").c_str(), 1);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static testing::TempDir* dir_;
};
testing::TempDir* AlsaFileDevice::dir_ = nullptr;

TEST_F(AlsaFileDevice, ListsTheDevice) {
  std::ostringstream out;
  ListCaptureDevices(out);
  EXPECT_NE(out.str().find("zelvoran_test_file"), std::string::npos) << out.str();
}

TEST_F(AlsaFileDevice, CapturesTheFileInStereoWithTheComputersTime) {
  std::string error;
  const double before = RealtimeSeconds();
  auto device = CaptureDevice::Open("TEST_file", error);  // a part of the name, any case
  ASSERT_NE(device, nullptr) << error;
  EXPECT_EQ(device->Channels(), 2);
  EXPECT_EQ(device->SampleRate(), 48000);

  std::vector<float> got;
  std::vector<float> block(2 * 1000);
  double firstHost = 0;
  while (got.size() < 2 * 24000) {
    double host = 0;
    const size_t n = device->Read(block.data(), 1000, host);
    ASSERT_GT(n, 0u);
    if (got.empty()) firstHost = host;
    got.insert(got.end(), block.begin(), block.begin() + static_cast<long>(2 * n));
  }
  EXPECT_GT(firstHost, before - 1);
  EXPECT_LT(firstHost, RealtimeSeconds());
  // The file's frames in order, none lost or doubled at the start of the capture.
  for (int i = 0; i < 24000; ++i) {
    ASSERT_FLOAT_EQ(got[2 * static_cast<size_t>(i)], Left(i)) << i;
    ASSERT_FLOAT_EQ(got[2 * static_cast<size_t>(i) + 1], Right(i)) << i;
  }
  device->Stop();
  double host = 0;
  EXPECT_EQ(device->Read(block.data(), 1000, host), 0u);
}

TEST_F(AlsaFileDevice, NamesThatFitNoneOrSeveralDevicesSayWhy) {
  std::string error;
  EXPECT_EQ(CaptureDevice::Open("no such card anywhere", error), nullptr);
  EXPECT_NE(error.find("--device list"), std::string::npos) << error;
  EXPECT_EQ(CaptureDevice::Open("zelvoran_test", error), nullptr);
  EXPECT_NE(error.find("several capture devices: \"zelvoran_test_file\" \"zelvoran_test_spare\""),
            std::string::npos)
      << error;
}

// zelvoran-dsp's live options reach the sound card: the listing, a capture, a bad name.
TEST_F(AlsaFileDevice, ZelvoranDspOnTheDevice) {
  struct Case {
    QStringList args;
    int exitCode;
    std::string out, err;
  };
  const std::string capture = dir_->File("live.cap");
  const int gps = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(gps, 0);
  ASSERT_EQ(grantpt(gps), 0);
  ASSERT_EQ(unlockpt(gps), 0);
  const QString nmea = QString::fromLocal8Bit(ptsname(gps)) + ",9600";
  const Case cases[] = {
      {{"--device", "list"}, 0, "zelvoran_test_file", ""},
      {{"--device", "zelvoran_test_file", "--pps", "none", "--seconds", "0.5", "--capture",
        QString::fromStdString(capture)},
       0,
       "",
       ""},
      {{"--device", "nosuch", "--capture", QString::fromStdString(capture)},
       2,
       "",
       "zelvoran-dsp: no capture device is named \"nosuch\""},
  };
  for (const Case& c : cases) {
    QProcess dsp;
    dsp.start(ZELVORAN_DSP_BINARY, c.args);
    ASSERT_TRUE(dsp.waitForFinished(30000)) << c.args.join(' ').toStdString();
    EXPECT_EQ(dsp.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
    const std::string out = dsp.readAllStandardOutput().toStdString();
    const std::string err = dsp.readAllStandardError().toStdString();
    EXPECT_NE(out.find(c.out), std::string::npos) << out;
    if (c.err.empty()) {
      EXPECT_EQ(err, "");
    } else {
      EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
      EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
  }
  ::close(gps);
  EXPECT_GT(testing::ReadFile(capture).size(), 0u);  // the stream of half a second
}

}  // namespace
}  // namespace zelvoran::dsp
