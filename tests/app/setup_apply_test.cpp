// Setup's OK: the file written at once, and each command sent once, to the port in use.
#include "app/setup_apply.h"

#include <gtest/gtest.h>

#include <map>

#include "app/settings.h"
#include "support/hub_fixture.h"
#include "support/scripted_device.h"
#include "support/temp_dir.h"

namespace zelvoran {
namespace {

using Bytes = std::vector<uint8_t>;

// The gain 5, the threshold 12.5 dB and the PPS polarity "inverted", one frame each.
const Bytes kPps{0xC0, 0x02, 0x01};
const Bytes kGain{0xC0, 0x00, 0x05};
const Bytes kThreshold{0xC0, 0x01, 0x32};

Bytes Joined(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A scripted device that keeps what it was sent where the test still sees it once closed.
class LoggedDevice : public testing::ScriptedDevice {
 public:
  explicit LoggedDevice(Bytes& log) : log_(log) {}
  size_t Send(const uint8_t* data, size_t count) override {
    const size_t n = ScriptedDevice::Send(data, count);
    log_.insert(log_.end(), data, data + n);
    return n;
  }

 private:
  Bytes& log_;
};

// A receiver whose COM names open scripted devices, started on COM1 from a settings file.
struct Station {
  Station() {
    testing::WriteFile(file, "[zelvoran]\ncomport=COM1\n; the listener's own note\n");
    ReadSettings(s(), file);
    receiver.OpenPort();
  }
  ReceiverState& s() { return receiver.state(); }
  SetupValues Changed() {
    SetupValues v = FillSetup(s());
    v.gain = 5;
    v.ppsInverted = true;
    v.threshold = "12.5";
    v.name = "G4XYZ";
    return v;
  }

  testing::TempDir dir;
  std::string file = dir.File("zelvoran.ini");
  std::map<std::string, Bytes> sent;  // by COM name
  SerialPorts ports{[this](std::string_view name) -> std::unique_ptr<CommDevice> {
    return std::make_unique<LoggedDevice>(sent[std::string(name)]);
  }};
  testing::StillPump pump;
  testing::RecordingView view;
  Receiver receiver{ports, pump, view};
};

TEST(SetupApplyTest, OkSendsEachCommandOnceAndWritesTheFileAtOnce) {
  Station station;
  const SetupOutcome outcome =
      ApplySetup(station.receiver, station.Changed(), {}, station.file, nullptr);
  EXPECT_FALSE(outcome.portChanged);
  EXPECT_FALSE(outcome.writeError);
  EXPECT_EQ(outcome.compensation, CompensationResult::kNoFile);
  EXPECT_EQ(station.sent["COM1"], Joined({kPps, kGain, kThreshold}));
  const std::string written = testing::ReadFile(station.file);
  for (const char* line : {"\ngain=5\n", "\nthreshold=12.50\n", "\nname=G4XYZ\n",
                           "\nPPS=inverted\n", "; the listener's own note\n"}) {
    EXPECT_NE(written.find(line), std::string::npos) << line << " in\n" << written;
  }
}

TEST(SetupApplyTest, ANewPortGetsTheCommandsOnceAndTheOldOneNone) {
  Station station;
  SetupValues v = station.Changed();
  v.port = 1;
  const SetupOutcome outcome =
      ApplySetup(station.receiver, v, {{"COM2", "sim,speed=60"}}, station.file, nullptr);
  EXPECT_TRUE(outcome.portChanged && outcome.portOpened);
  EXPECT_TRUE(station.sent["COM1"].empty());
  // As a link resumes: gain, threshold, PPS polarity.
  EXPECT_EQ(station.sent["COM2"], Joined({kGain, kThreshold, kPps}));
  const std::string written = testing::ReadFile(station.file);
  EXPECT_NE(written.find("\ncomport=COM2\n"), std::string::npos) << written;
  EXPECT_NE(written.find("[ports]\nCOM2=sim,speed=60\n"), std::string::npos) << written;
}

TEST(SetupApplyTest, NoPortSendsNothingAndAFileThatCannotBeWrittenIsSaid) {
  Station station;
  SetupValues v = station.Changed();
  v.port = -1;
  const std::string folder = station.dir.File("");  // a folder where the file should be
  const SetupOutcome outcome = ApplySetup(station.receiver, v, {}, folder, nullptr);
  EXPECT_TRUE(outcome.portChanged);
  EXPECT_FALSE(outcome.portOpened);
  EXPECT_TRUE(station.sent["COM1"].empty());
  ASSERT_TRUE(outcome.writeError);
  EXPECT_NE(outcome.writeError->find("Cannot write the settings file"), std::string::npos);
  EXPECT_EQ(station.s().StationName, "G4XYZ");  // taken all the same
}

}  // namespace
}  // namespace zelvoran
