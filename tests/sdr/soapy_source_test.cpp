// SoapySDR's own device factory and streams, with a module of the tests' own that plays a
// SigMF recording (loaded through SOAPY_SDR_PLUGIN_PATH): the device listed, opened by its
// arguments, its retunes and timestamps carried into the blocks and the clock.
#include "sdr/soapy_source.h"

#include <gtest/gtest.h>

#include <sstream>

#include "sdr/band_synth.h"
#include "sdr/sample_clock.h"
#include "sdr/sigmf_writer.h"
#include "support/temp_dir.h"

namespace zelvoran::sdr {
namespace {

class SoapySourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scenario_ = DefaultBandScenario();
    scenario_.sampleRate = 240e3;
    scenario_.seconds = 5;
    scenario_.retunes = {{3, 7.25e6}};
    // A device with hardware time is disciplined by its GPS: its sample clock is exact, so its
    // timestamps run on across the retune.
    scenario_.ppm = 0;
    std::string error;
    auto writer =
        SigmfWriter::Open(dir_.File("band"), {SampleFormat::Cf32Le, 240e3, "", ""}, error);
    ASSERT_TRUE(writer) << error;
    BandSynth synth(scenario_);
    IqBlock block;
    while (synth.Read(block, 1 << 15)) {
      writer->Write(block,
                    block.firstSample == block.captureStart ? block.captureUtc : std::nullopt);
    }
  }
  std::string Args(const char* more = "") const {
    return "driver=sigmfplay,file=" + dir_.File("band") + more;
  }

  testing::TempDir dir_;
  BandScenario scenario_;
};

TEST_F(SoapySourceTest, TheFactoryListsAndOpensTheDeviceByItsArguments) {
  std::ostringstream list;
  ListSoapyDevices(list);
  EXPECT_NE(list.str().find("driver=sigmfplay"), std::string::npos) << list.str();
  std::string error;
  EXPECT_FALSE(SoapySource::Open({Args(), 2.4e6, 7.2e6, 20}, error));
  EXPECT_NE(error.find("the recording's rate only"), std::string::npos) << error;
  EXPECT_FALSE(SoapySource::Open({"driver=nosuchsdr", 2.4e6, 7.2e6, {}}, error));
  EXPECT_NE(error.find("no SDR \"driver=nosuchsdr\""), std::string::npos) << error;
}

TEST_F(SoapySourceTest, RetunesAndTimestampsReachTheBlocksAndTheClock) {
  std::string error;
  auto source = SoapySource::Open({Args(",timestamps=1"), 240e3, 7.2e6, 20}, error);
  ASSERT_TRUE(source) << error;
  EXPECT_EQ(source->Hardware(), "sigmfplay");
  SampleClock clock({240e3, true, nullptr});
  IqBlock block;
  uint64_t total = 0;
  double lastCentre = 7.2e6;
  uint64_t retunedAt = 0;
  while (source->Read(block, 10000)) {
    ASSERT_EQ(block.firstSample, total);
    ASSERT_TRUE(block.hardwareTimeNs);
    if (block.centreHz != lastCentre) {
      retunedAt = block.firstSample;
      EXPECT_EQ(block.captureStart, block.firstSample);
      lastCentre = block.centreHz;
    }
    clock.Take(block);
    total += block.samples.size();
  }
  EXPECT_EQ(total, 1200000u);
  EXPECT_EQ(lastCentre, 7.25e6);
  EXPECT_EQ(retunedAt, 720000u);
  EXPECT_EQ(clock.timing(), Timing::Device);
  // The device's time is the recorder's: its first capture's datetime, 3.2 ms late.
  EXPECT_NEAR(clock.SecondsOf(0), StartOfDay(scenario_) + scenario_.hostErrorS, 1e-6);
  EXPECT_EQ(source->Problem(), "the SDR failed: STREAM_ERROR");
}

TEST_F(SoapySourceTest, ARetuneAsksTheDeviceAndStartsACapture) {
  std::string error;
  auto source = SoapySource::Open({Args(), 240e3, 7.2e6, {}}, error);
  ASSERT_TRUE(source) << error;
  IqBlock block;
  ASSERT_TRUE(source->Read(block, 1000));
  EXPECT_TRUE(source->Retune(7.25e6));  // the module skips to the capture at 7.25 MHz
  ASSERT_TRUE(source->Read(block, 1000));
  EXPECT_EQ(block.centreHz, 7.25e6);
  EXPECT_EQ(block.captureStart, 1000u);
  EXPECT_FALSE(block.hardwareTimeNs);
  EXPECT_FALSE(std::isnan(block.hostSeconds));
}

}  // namespace
}  // namespace zelvoran::sdr
