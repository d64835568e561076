// The engine on live input named by a serial GPS: audio that arrives in real time with the
// computer's time of each block (a synthetic recording played at its own pace: the one part
// that stands in for a sound card), the PPS pulse on its right channel, and RMC sentences on
// a pseudo-terminal a little after each edge. The receiver must show the GPS's seconds.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <thread>

#include "dsp/host_clock.h"
#include "dsp/live_sources.h"
#include "dsp/software_board.h"
#include "dsp/synthetic_recording.h"
#include "support/hub_fixture.h"
#include "texts/time_text.h"

namespace zelvoran::dsp {
namespace {

void SleepUntil(double realtime) {
  const double wait = realtime - RealtimeSeconds();
  if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

// Hands out the recording's frames as they would arrive from a card started at `start`.
class RealTimeSource : public AudioSource {
 public:
  RealTimeSource(AudioSource& inner, double start) : inner_(inner), start_(start) {}
  int SampleRate() const override { return inner_.SampleRate(); }
  int Channels() const override { return inner_.Channels(); }
  size_t Read(float* interleaved, size_t maxFrames, double& hostSeconds) override {
    double ignored = 0;
    const size_t block = static_cast<size_t>(SampleRate() / 50);
    const size_t n = inner_.Read(interleaved, std::min(maxFrames, block), ignored);
    hostSeconds = start_ + static_cast<double>(frames_) / SampleRate();
    frames_ += n;
    SleepUntil(start_ + static_cast<double>(frames_) / SampleRate());
    return n;
  }

 private:
  AudioSource& inner_;
  const double start_;
  uint64_t frames_ = 0;
};

std::string Rmc(int32_t second) {
  char body[96];
  std::snprintf(body, sizeof body, "GPRMC,%02d%02d%02d.00,A,5230.1,N,01322.5,E,0.0,0.0,221226,,,A",
                second / 3600, second / 60 % 60, second % 60);
  unsigned sum = 0;
  for (const char* c = body; *c != 0; ++c) sum ^= static_cast<unsigned char>(*c);
  char sentence[128];
  std::snprintf(sentence, sizeof sentence, "$%s*%02X\r\n", body, sum);
  return sentence;
}

int32_t SecondOf(const std::string& hhmmss) {
  return std::stoi(hhmmss.substr(0, 2)) * 3600 + std::stoi(hhmmss.substr(3, 2)) * 60 +
         std::stoi(hhmmss.substr(6, 2));
}

TEST(LiveBoardTest, PpsEdgesAreNamedByTheSerialGpsSeconds) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  std::string error;
  std::unique_ptr<UtcSource> gps = OpenNmeaUtc(ptsname(master), 9600, error);
  ASSERT_NE(gps, nullptr) << error;

  RecordingPlan plan;
  plan.rate = 8000;
  plan.startSecondOfDay = 43200.5;  // edges half a second into each second of the card
  plan.seconds = 7;
  plan.scenario.sounders.clear();
  SyntheticSource synthetic(plan);
  const double start = RealtimeSeconds() + 0.2;
  RealTimeSource card(synthetic, start);

  // The computer's clock is an hour and a half behind the GPS.
  const auto firstSecond = static_cast<int32_t>((std::llround(start + 0.5) + 5400) % 86400);
  std::thread receiver([&] {
    for (int k = 0; k < 7; ++k) {
      SleepUntil(start + 0.5 + k + 0.15);
      const std::string rmc = Rmc((firstSecond + k) % 86400);
      ASSERT_EQ(::write(master, rmc.data(), rmc.size()), static_cast<ssize_t>(rmc.size()));
    }
  });

  SoftwareBoardSetup setup;
  setup.pps = PpsChannel::Right;
  setup.utc = gps.get();
  SoftwareBoard board(card, setup);
  testing::HubFixture hub;
  std::vector<uint8_t> bytes;
  size_t streamed = 0;
  while (board.Step(bytes)) {
    hub.Feed(bytes);
    streamed += bytes.size();
    bytes.clear();
  }
  receiver.join();
  ::close(master);

  // After the first edge or two (the GPS's latency is learnt from them) every edge shows
  // the GPS's second, one after the other.
  std::vector<std::string> times;
  for (const std::string& t : hub.view.All("TimeEdit")) {
    if (t.size() == 8 && t[2] == ':') times.push_back(t);
  }
  ASSERT_GE(times.size(), 4u);
  // The stream jumped to the GPS's time instead of sending the hour and a half between.
  EXPECT_LT(streamed, 20000u);
  const std::string last =
      TimeText(static_cast<long double>((firstSecond + 5) % 86400)).substr(0, 8);
  EXPECT_EQ(hub.view.All("TimeEdit").back(), last);
  for (size_t i = times.size() - 3; i < times.size(); ++i) {
    EXPECT_EQ(SecondOf(times[i]), (SecondOf(times[i - 1]) + 1) % 86400) << times[i];
  }
}

}  // namespace
}  // namespace zelvoran::dsp
