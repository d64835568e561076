// The SDR inside the receiver: its port entry read, and a recording heard through the serial
// layer as a board's stream.
#include "sdr/sdr_device.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "sdr/band_synth.h"
#include "sdr/sigmf_writer.h"
#include "support/temp_dir.h"

namespace zelvoran::sdr {
namespace {

TEST(SdrDeviceOptions, ReadsThePortEntry) {
  std::string error;
  auto recording =
      ParseSdrDevice("sdr, input=/tmp/band.sigmf-meta, dial=7150, pps, speed=10", error);
  ASSERT_TRUE(recording) << error;
  EXPECT_EQ(recording->source.input, "/tmp/band.sigmf-meta");
  EXPECT_EQ(*recording->source.dialHz, 7150e3);
  EXPECT_TRUE(recording->source.ppsInjected);
  EXPECT_EQ(recording->speed, 10);
  auto live =
      ParseSdrDevice("sdr,dial=7150,centre=7.2,gain=30,device=driver=rtlsdr,direct_samp=2", error);
  ASSERT_TRUE(live) << error;
  EXPECT_EQ(live->source.device, "driver=rtlsdr,direct_samp=2");
  EXPECT_EQ(*live->source.centreHz, 7.2e6);
  EXPECT_EQ(*live->source.gainDb, 30);
  EXPECT_TRUE(IsSdrDevice(" sdr,dial=1"));
  EXPECT_FALSE(IsSdrDevice("sdrx"));
  struct Bad {
    const char* entry;
    const char* says;
  };
  for (const Bad& b : {Bad{"sdr,input=x", "dial=KHZ is needed"},
                       Bad{"sdr,dial=7150", "give one of input=FILE and device=ARGS"},
                       Bad{"sdr,dial=7150,device=driver=rtlsdr", "device= needs centre=MHZ"},
                       Bad{"sdr,input=x,dial=fast", "dial "},
                       Bad{"sdr,input=x,dial=7150,colour=red", "colour is not a key"},
                       Bad{"sdr,input=x,dial=7150,", "an empty item"}}) {
    error.clear();
    EXPECT_FALSE(ParseSdrDevice(b.entry, error)) << b.entry;
    EXPECT_NE(error.find(b.says), std::string::npos) << b.entry << ": " << error;
  }
}

class Collect final : public DeviceEvents {
 public:
  void DeviceReceived(const uint8_t* data, size_t count) override {
    bytes.insert(bytes.end(), data, data + count);
  }
  void DeviceBreak() override {}
  void DeviceLineError() override {}
  void DeviceOverrun() override {}
  void DeviceWritable() override {}
  void DeviceLost(int) override {}
  void DeviceNoticed(const DeviceNotice& notice) override { notices.push_back(notice.text); }
  size_t ReceiveRoom() const override { return 1 << 20; }
  std::vector<uint8_t> bytes;
  std::vector<std::string> notices;
};

// Four seconds of the built-in band at 240 ksps, written as a recording.
std::string WriteBand(const testing::TempDir& dir) {
  BandScenario b = DefaultBandScenario();
  b.sampleRate = 240e3;
  b.seconds = 4;
  std::string error;
  auto writer =
      SigmfWriter::Open(dir.File("band"), {SampleFormat::Ci16Le, b.sampleRate, "", ""}, error);
  EXPECT_TRUE(writer) << error;
  BandSynth synth(b);
  IqBlock block;
  while (writer && synth.Read(block, 1 << 15)) writer->Write(block, block.captureUtc);
  return dir.File("band");
}

constexpr int kNeverSet = -1;

// The recording played to its end at a hundred times real time, the line set to the stream's
// rate `lineAfterMs` after the device started (or never).
Collect Play(const std::string& band, int lineAfterMs) {
  std::string error;
  const auto options = ParseSdrDevice("sdr,input=" + band + ",dial=7150,pps,speed=100", error);
  EXPECT_TRUE(options) << error;
  auto device = options ? OpenSdrDevice(*options, error) : nullptr;
  EXPECT_TRUE(device) << error;
  Collect events;
  if (!device) return events;
  const auto listen = [&] { device->SetLine({19200, false, false}); };  // as the receiver does
  if (lineAfterMs == 0) listen();
  device->Attach(&events);
  QElapsedTimer timer;
  timer.start();
  bool set = lineAfterMs == 0;
  while (events.notices.empty() && timer.elapsed() < 30000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (!set && lineAfterMs != kNeverSet && timer.elapsed() >= lineAfterMs) {
      listen();
      set = true;
    }
  }
  device->Attach(nullptr);
  return events;
}

TEST(SdrDevice, PlaysARecordingAsABoardsStream) {
  testing::TempDir dir;
  const Collect events = Play(WriteBand(dir), 0);
  ASSERT_EQ(events.notices, std::vector<std::string>{"recording ended"});
  // Every second a level message (C0 00 ...) and a PPS message (C0 02 ...); a millisecond's raw
  // byte between.
  size_t levels = 0, pps = 0;
  for (size_t i = 0; i + 1 < events.bytes.size(); ++i) {
    if (events.bytes[i] != 0xC0) continue;
    levels += events.bytes[i + 1] == 0x00;
    pps += events.bytes[i + 1] == 0x02;
  }
  EXPECT_GE(pps, 3u);
  EXPECT_GE(levels, 3u);
  EXPECT_GE(events.bytes.size(), 3500u);
}

// The receiver sets the line while it starts: the recording waits for it, so the late
// listener hears every message the prompt one does. One that never sets it gets the stream,
// garbled, once the wait is over.
TEST(SdrDevice, ARecordingWaitsAWhileForTheReceiverToSetTheLine) {
  testing::TempDir dir;
  const std::string band = WriteBand(dir);
  const Collect prompt = Play(band, 0);
  const Collect late = Play(band, 800);
  const Collect never = Play(band, kNeverSet);
  ASSERT_EQ(late.notices, std::vector<std::string>{"recording ended"});
  EXPECT_EQ(late.bytes, prompt.bytes);
  ASSERT_EQ(never.notices, std::vector<std::string>{"recording ended"});
  EXPECT_EQ(never.bytes.size(), prompt.bytes.size());
  EXPECT_NE(never.bytes, prompt.bytes);
}

TEST(SdrDevice, SaysWhyARecordingDoesNotOpen) {
  std::string error;
  const auto options = ParseSdrDevice("sdr,input=/nonexistent/band,dial=7150", error);
  ASSERT_TRUE(options);
  EXPECT_FALSE(OpenSdrDevice(*options, error));
  EXPECT_NE(error.find("/nonexistent/band.sigmf-meta"), std::string::npos) << error;
}

}  // namespace
}  // namespace zelvoran::sdr
