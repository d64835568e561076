// The link's watch on a scripted clock: silence shows " NO EVM", a lost device is reported
// once, retried every two seconds and resumed when it opens again.
#include "app/link_watch.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "link/frame_codec.h"
#include "support/hub_fixture.h"
#include "support/run_events.h"
#include "support/scripted_device.h"
#include "support/scripted_dialogs.h"

namespace zelvoran {
namespace {

using Bytes = std::vector<uint8_t>;

struct Watched {
  Watched() {
    ReadSettings(receiver.state(), "");
    receiver.state().ComPortName = "COM1";
    receiver.OpenPort();
  }

  // Bytes arriving from the board, read as a notification would.
  void Hear(const Bytes& bytes) {
    device->Receive(bytes);
    receiver.ReceiveBytes();
  }
  int NoEvmShown() const {
    const auto texts = view.All("TimeEdit");
    return static_cast<int>(std::count(texts.begin(), texts.end(), " NO EVM"));
  }

  bool plugged = true;
  testing::ScriptedDevice* device = nullptr;
  SerialPorts ports{[this](std::string_view) -> std::unique_ptr<CommDevice> {
    if (!plugged) {
      errno = ENOENT;
      return nullptr;
    }
    auto d = std::make_unique<testing::ScriptedDevice>();
    device = d.get();
    return d;
  }};
  testing::StillPump pump;
  testing::RecordingView view;
  Receiver receiver{ports, pump, view};
  testing::RecordingBoxes boxes;
  int resumed = 0;
  bool busy = false;
  std::vector<std::string> notices;
  LinkWatch watch{receiver,
                  boxes,
                  {[this] { return busy; }, [this] { ++resumed; },
                   [](std::string_view com) { return "/dev/by-name/" + std::string(com); },
                   [this](const std::string& text) { notices.push_back(text); }}};
};

TEST(LinkWatchTest, ThreeSilentSecondsShowNoEvmOnce) {
  Watched w;
  w.watch.Check(0);
  w.Hear({1, 2, 3});
  w.watch.Check(1000);
  w.watch.Check(3999);
  EXPECT_EQ(w.NoEvmShown(), 0);
  w.watch.Check(4000);
  w.watch.Check(4500);
  EXPECT_EQ(w.NoEvmShown(), 1);
  w.Hear({4});  // the board again: the next silence is shown again
  w.watch.Check(5000);
  w.watch.Check(8000);
  EXPECT_EQ(w.NoEvmShown(), 2);
  w.busy = true;  // a download is no silence of the link
  w.Hear({5});
  w.watch.Check(9000);
  w.watch.Check(20000);
  EXPECT_EQ(w.NoEvmShown(), 2);
}

// A device's notices reach the window as they come; the silence after one that said the
// device sends nothing more is shown as its end, not as a missing board.
TEST(LinkWatchTest, NoticesArePassedOnAndAnEndedDevicesSilenceShowsEnded) {
  Watched w;
  w.watch.Check(0);
  w.device->events->DeviceNoticed({"PPS pulse looks inverted", false});
  w.Hear({1});
  w.watch.Check(500);
  EXPECT_EQ(w.notices, std::vector<std::string>{"PPS pulse looks inverted"});
  w.device->events->DeviceNoticed({"recording ended", true});
  w.watch.Check(1000);
  w.watch.Check(3500);
  EXPECT_EQ(w.notices, (std::vector<std::string>{"PPS pulse looks inverted", "recording ended"}));
  EXPECT_EQ(w.view.All("TimeEdit"), std::vector<std::string>{" ENDED"});
  EXPECT_EQ(w.NoEvmShown(), 0);
}

TEST(LinkWatchTest, ALostDeviceIsReportedOnceRetriedAndResumed) {
  Watched w;
  w.watch.Check(0);
  w.device->events->DeviceLost(EIO);
  w.plugged = false;
  w.watch.Check(500);
  EXPECT_TRUE(w.boxes.shown.empty());  // the box comes from its own event
  testing::RunEventsFor(0);
  ASSERT_EQ(w.boxes.shown.size(), 1u);
  EXPECT_EQ(w.boxes.shown[0],
            "error: The COM port COM1 stopped working.\n/dev/by-name/COM1: Input/output error\n"
            "It is opened again every two seconds until it answers.");
  EXPECT_EQ(w.view.Last("TimeEdit"), " NO EVM");
  EXPECT_LT(w.receiver.state().CommId, 0);  // commands wait in the ring meanwhile
  EXPECT_TRUE(w.watch.retrying());

  for (int64_t t = 1000; t <= 6000; t += 500) w.watch.Check(t);  // tried at 2500, 4500
  testing::RunEventsFor(0);
  EXPECT_EQ(w.resumed, 0);
  EXPECT_EQ(w.boxes.shown.size(), 1u);  // said once, however long it is away
  w.plugged = true;
  w.watch.Check(6000);
  EXPECT_EQ(w.resumed, 0);  // not before its two seconds
  w.watch.Check(6500);
  EXPECT_EQ(w.resumed, 1);
  EXPECT_EQ(w.receiver.state().CommId, 0);
  EXPECT_FALSE(w.watch.retrying());
  w.watch.Check(9000);
  EXPECT_EQ(w.resumed, 1);
}

TEST(LinkWatchTest, APortGivenUpByTheUserIsNotRetried) {
  Watched w;
  w.device->events->DeviceLost(ENODEV);
  w.watch.Check(0);
  w.watch.Forget();
  w.watch.Check(10000);
  EXPECT_EQ(w.resumed, 0);
  EXPECT_LT(w.receiver.state().CommId, 0);
}

// Resuming drops what the ring still held for the old line and sends the settings afresh,
// at the running rate.
TEST(ReceiverTest, ResumingTheLinkSendsTheSettingsOnceAtTheRunningRate) {
  Watched w;
  w.receiver.state().CommId = -1;
  const Bytes stale = {0x02, 0x01};
  for (int i = 0; i < 80; ++i) SendFrame(w.receiver.state(), w.ports, stale.data(), 2);
  w.receiver.state().CommId = 0;
  w.receiver.ResumeLink(nullptr);
  EXPECT_EQ(w.device->sent, (Bytes{0xC0, 0x00, 0x00, 0xC0, 0x01, 0x3C, 0xC0, 0x02, 0x00}));
  EXPECT_EQ(w.device->lines.back().baud, 19200u);
}

TEST(OpenFailureTextTest, NamesThePortItsDeviceAndTheReason) {
  const struct {
    const char* com;
    const char* device;
    int error;
    const char* problem;
    const char* text;
  } cases[] = {
      {"COM0", "", 0, "",
       "Unable to open COM port\nNo port is chosen (COM0). Choose one in Setup, under Port "
       "Select, and the device it stands for beside it."},
      {"COM1", "/dev/ttyUSB7", ENOENT, "",
       "Unable to open COM port\nCOM1 stands for /dev/ttyUSB7.\n/dev/ttyUSB7: No such file or "
       "directory\nSetup chooses the port and its device."},
      {"COM2", "dsp,input=x", ENODEV, "COM2: software board \"dsp,input=x\": no such file",
       "Unable to open COM port\nCOM2: software board \"dsp,input=x\": no such file\nSetup "
       "chooses the port and its device."},
      {"COM3", "", 0, "",
       "Unable to open COM port\nCOM3 stands for no device.\nSetup chooses the port and its "
       "device."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OpenFailureText(c.com, c.device, c.error, c.problem), c.text) << c.com;
  }
}

}  // namespace
}  // namespace zelvoran
