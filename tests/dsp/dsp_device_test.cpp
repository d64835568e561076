// The software board behind the serial layer as the device "dsp": its port entry, and a
// recording's stream reaching the receiver through the port's queue while commands reach
// the engine's thread.
#include "dsp/dsp_device.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <mutex>
#include <string>
#include <vector>

#include "dsp/two_sounders.h"
#include "support/closing_sink.h"
#include "support/hub_fixture.h"

namespace zelvoran::dsp {
namespace {

TEST(DspDeviceOptionsTest, PortEntries) {
  struct Case {
    std::string entry;
    std::string input, device, nmea, gpsd;
    int baud;
    double speed;
  };
  const Case good[] = {
      {"dsp,input=/r/band.flac", "/r/band.flac", "", "", "", 4800, 1},
      {" dsp, input = a.wav , start=12:00:00.5, pps=left, speed=60 ", "a.wav", "", "", "", 4800,
       60},
      {"dsp,device=USB Audio,nmea=/dev/ttyACM0", "", "USB Audio", "/dev/ttyACM0", "", 4800, 1},
      {"dsp,device=hw:1,nmea=/dev/ttyUSB0,9600,pps=right", "", "hw:1", "/dev/ttyUSB0", "", 9600, 1},
      {"dsp,device=hw:1,nmea=/dev/ttyUSB0,baud=115200", "", "hw:1", "/dev/ttyUSB0", "", 115200, 1},
      {"dsp,device=default,gpsd=localhost:2947", "", "default", "", "localhost:2947", 4800, 1},
      {"dsp,device=default,gpsd=localhost", "", "default", "", "localhost", 4800, 1},
      {"dsp,device=default", "", "default", "", "", 4800, 1},
  };
  for (const Case& c : good) {
    std::string error;
    EXPECT_TRUE(IsDspDevice(c.entry)) << c.entry;
    const auto o = ParseDspDevice(c.entry, error);
    ASSERT_TRUE(o.has_value()) << c.entry << ": " << error;
    EXPECT_EQ(o->source.input, c.input);
    EXPECT_EQ(o->source.device, c.device);
    EXPECT_EQ(o->source.nmea, c.nmea);
    EXPECT_EQ(o->source.gpsd, c.gpsd);
    EXPECT_EQ(o->source.nmeaBaud, c.baud) << c.entry;
    EXPECT_EQ(o->speed, c.speed) << c.entry;
  }
  std::string error;
  const auto o = ParseDspDevice("dsp,input=a.wav,start=12:00:00.5,pps=left", error);
  ASSERT_TRUE(o.has_value());
  EXPECT_DOUBLE_EQ(*o->source.start, 43200.5);
  EXPECT_EQ(o->source.pps, PpsChannel::Left);

  const std::string bad[] = {
      "dsp",
      "dsp,input=a.wav,device=hw:1",
      "dsp,input=a.wav,nmea=/dev/ttyACM0",
      "dsp,device=hw:1,nmea=/dev/ttyACM0,gpsd=localhost",
      "dsp,device=hw:1,start=12:00:00",
      "dsp,device=hw:1,speed=10",
      "dsp,device=hw:1,nmea=/dev/ttyACM0,2400",
      "dsp,device=hw:1,9600",
      "dsp,input=a.wav,start=25:00:00",
      "dsp,input=a.wav,pps=middle",
      "dsp,input=a.wav,speed=0",
      "dsp,input=a.wav,speed=fast",
      "dsp,input=a.wav,speed=0x10",
      "dsp,input=a.wav,speed=nan",
      "dsp,input=a.wav,speed=1001",
      "dsp,device=hw:1,gpsd=localhost:99999",
      "dsp,device=hw:1,nmea=/dev/ttyACM0,0x2580",
      "dsp,input=",
      "dsp,input=a.wav,colour=red",
  };
  for (const std::string& entry : bad) {
    std::string error;
    EXPECT_FALSE(ParseDspDevice(entry, error).has_value()) << entry;
    EXPECT_FALSE(error.empty()) << entry;
  }
  EXPECT_FALSE(IsDspDevice("dspx"));
  EXPECT_FALSE(IsDspDevice("sim"));
  EXPECT_FALSE(IsDspDevice("/dev/dsp"));
}

TEST(DspDeviceOptionsTest, SourcesThatDoNotOpenSayWhy) {
  zelvoran::testing::TempDir dir;
  zelvoran::testing::WriteFile(dir.File("noise.wav"), "not a recording");
  const std::string entries[] = {"dsp,input=" + dir.File("missing.wav"),
                                 "dsp,input=" + dir.File("noise.wav")};
  for (const std::string& entry : entries) {
    std::string error;
    const auto options = ParseDspDevice(entry, error);
    ASSERT_TRUE(options.has_value()) << error;
    EXPECT_EQ(OpenDspDevice(*options, error), nullptr) << entry;
    EXPECT_FALSE(error.empty()) << entry;
  }
}

struct Notified : CommNotifySink {
  explicit Notified(Receiver& r) : receiver(r) {}
  void WMCommNotify(uint16_t n) override { receiver.WMCommNotify(n); }
  Receiver& receiver;
};

// A receiver whose COM1 is the software board on `options`, set up as the program sets it up;
// `report` hears the device's words on the thread that made them.
struct ReceiverOnDsp {
  ReceiverOnDsp(const DspDeviceOptions& options, std::string& error, NoticeSink report = {})
      : ports([&options, &error, report, this](std::string_view) {
          auto d = OpenDspDevice(options, error, report);
          device = d.get();
          return d;
        }),
        receiver(ports, pump, view) {
    ReadSettings(receiver.state(), "");
    receiver.ResetDecoder();
    receiver.state().ComPortName = "COM1";
    receiver.state().UsbFrequency = 71500;
  }

  const EngineDevice* device = nullptr;
  SerialPorts ports;
  zelvoran::testing::StillPump pump;
  zelvoran::testing::RecordingView view;
  Receiver receiver;
};

// The receiver's own threshold command decides what is reported: it crosses to the engine's
// thread and takes effect there.
TEST(DspDeviceTest, ARecordingReachesTheReceiverThroughThePortAndCommandsReachTheEngine) {
  zelvoran::testing::TempDir dir;
  std::string error;
  const std::string recording = testing::WriteTwoSounders(dir, error);
  ASSERT_FALSE(recording.empty()) << error;
  for (const long double thresholdDb : {15.0L, 60.0L}) {
    SCOPED_TRACE(static_cast<double>(thresholdDb));
    const auto options =
        ParseDspDevice("dsp,input=" + recording + ",start=12:01:00,speed=200", error);
    ASSERT_TRUE(options.has_value()) << error;
    std::mutex reportsMutex;  // the end is told on the engine's thread
    std::vector<std::string> reports;
    ReceiverOnDsp on(*options, error, [&](const std::string& why) {
      const std::scoped_lock lock(reportsMutex);
      reports.push_back(why);
    });
    const EngineDevice*& device = on.device;
    Receiver& receiver = on.receiver;
    receiver.state().Threshold = thresholdDb;
    ASSERT_TRUE(receiver.OpenPort()) << error;
    Notified sink(receiver);
    receiver.StartStream(&sink);
    receiver.SendSettings();

    QElapsedTimer wall;
    wall.start();
    while (device->Ended().empty() && wall.elapsed() < 60000) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    EXPECT_EQ(device->Ended(), "recording ended");
    {
      const std::scoped_lock lock(reportsMutex);
      EXPECT_EQ(reports, std::vector<std::string>{"recording ended"});
    }
    // The end reaches the port as the device's last word, after the stream's last bytes.
    std::vector<DeviceNotice> notices;
    wall.restart();
    while (notices.empty() && wall.elapsed() < 10000) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
      notices = on.ports.TakeNotices(receiver.state().CommId);
    }
    for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, "recording ended");
    EXPECT_TRUE(notices[0].ended);

    const auto lines = on.view.All("ChpLog");
    if (thresholdDb == 15) {
      ASSERT_EQ(static_cast<int>(lines.size()), testing::kTwoSoundersLines);
      EXPECT_EQ(lines[0].substr(0, 8), "12:01:12");
      EXPECT_EQ(lines[2].substr(0, 8), "12:06:12");
      EXPECT_EQ(receiver.stats().StatCount(), 1u);  // the sounder heard twice
    } else {
      EXPECT_TRUE(lines.empty());
    }
    EXPECT_NE(receiver.state().PpsTime, -1);
    receiver.ClosePort();
  }
}

// The receiver opens the port and starts the stream a while later, as it does when it boots
// the board: the recording waits for it, and its first sweep, PPS edge and second are heard.
TEST(DspDeviceTest, ARecordingsFirstSecondsReachAReceiverThatStartsLate) {
  zelvoran::testing::TempDir dir;
  std::string error;
  const std::string recording = testing::WriteTwoSounders(dir, error);
  ASSERT_FALSE(recording.empty()) << error;
  const auto options =
      ParseDspDevice("dsp,input=" + recording + ",start=12:01:00,speed=200", error);
  ASSERT_TRUE(options.has_value()) << error;
  ReceiverOnDsp on(*options, error);
  const EngineDevice*& device = on.device;
  Receiver& receiver = on.receiver;
  ASSERT_TRUE(receiver.OpenPort()) << error;
  QElapsedTimer wall;
  wall.start();
  while (wall.elapsed() < 800) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  Notified sink(receiver);
  receiver.StartStream(&sink);
  receiver.SendSettings();
  wall.restart();
  while (device->Ended().empty() && wall.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
  }
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(device->Ended(), "recording ended");
  const auto lines = on.view.All("ChpLog");
  ASSERT_EQ(static_cast<int>(lines.size()), testing::kTwoSoundersLines);
  EXPECT_EQ(lines[0].substr(0, 8), "12:01:12");
  const auto times = on.view.All("TimeEdit");
  ASSERT_FALSE(times.empty());
  EXPECT_EQ(times.front().substr(0, 8), "12:01:01");
  receiver.ClosePort();
}

// The engine's bytes are told within the device's delivery turn; the receiver may close the
// port there (stopping the engine's thread) and open it again on a new engine.
TEST(DspDeviceTest, TheReceiverMayCloseOrReopenThePortFromTheDeliverysNotification) {
  zelvoran::testing::TempDir dir;
  std::string error;
  const std::string recording = testing::WriteTwoSounders(dir, error);
  ASSERT_FALSE(recording.empty()) << error;
  const auto options = ParseDspDevice("dsp,input=" + recording + ",speed=20", error);
  ASSERT_TRUE(options.has_value()) << error;
  for (const bool reopen : {false, true}) {
    SCOPED_TRACE(reopen);
    SerialPorts ports([&](std::string_view) { return OpenDspDevice(*options, error); });
    zelvoran::testing::ClosingSink sink(ports, reopen);
    ASSERT_TRUE(sink.Open()) << error;
    sink.RunUntilTold(reopen ? 2 : 1, 10000);
    EXPECT_EQ(sink.told, reopen ? 2 : 1);
    EXPECT_EQ(sink.reopened, reopen);
  }
}

}  // namespace
}  // namespace zelvoran::dsp
