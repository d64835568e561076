// The live path end to end: a sound server of the test's own plays a synthetic recording
// into a null sink in real time, zelvoran-dsp captures the sink's monitor, chosen by name,
// and takes UTC from RMC sentences written on a pseudo-terminal 0.1 s after each PPS edge is
// heard, directly or through gpsd, while the program is held back half a second at a time
// (a busy machine: the audio of the moment reaches it half a second late, often after the
// sentence that names it). The log lines of its stream must be the recording's truth: edges
// and sweeps share the card's samples, so the live path keeps the recording's timing to
// within the board's own precision (20 µs), and the seconds are the GPS's. The frames of the
// sound server are timed when the sink plays them, however late they are read. And the
// sound server or its sink taken away and given back: one line each on standard error, and
// the capture goes on.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <signal.h>
#include <unistd.h>

#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "dsp/capture_device.h"
#include "dsp/host_clock.h"
#include "dsp/synthetic_recording.h"
#include "support/hub_fixture.h"
#include "support/loopback_port.h"
#include "support/sound_server.h"
#include "support/temp_dir.h"

namespace zelvoran::dsp {
namespace {

constexpr double kStart = 43194;       // 11:59:54, the GPS's time of the recording's start
constexpr double kSeconds = 22;        // the first six for gpsd to learn the receiver
constexpr double kDialSeconds = 71.5;  // 7150 kHz
constexpr int kRate = 48000;
constexpr double kSentenceDelay = 0.1;  // a GPS's sentence after its edge
// The program is stopped this long, then runs this long, from the recording's start on: the
// stops fall at every phase of the second.
constexpr double kHeldSeconds = 0.5;
constexpr double kFreeSeconds = 1.2;

void SleepUntil(double realtime) {
  const double wait = realtime - RealtimeSeconds();
  if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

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

RecordingPlan Plan(double seconds = kSeconds) {
  RecordingPlan plan;
  plan.rate = kRate;
  plan.startSecondOfDay = kStart;
  plan.seconds = seconds;
  // At the 7150 kHz dial the sweeps pass at about 12:00:05 and 12:00:11.8.
  plan.scenario.sounders = {{300, 233.5, 0.0123, 25, 1}, {300, 240.25, 0.004, 22, 1}};
  return plan;
}

// Plays the recording into the sink, paced by the server, after a lead of silence, and knows
// when its first frame is heard (the computer's clock) from the server's own snapshots of the
// stream, taken as the program takes those of its source: libpulse's smoothed estimate wanders
// by tens of milliseconds on a loaded machine. Its buffer is short, so the sink plays at the
// player's pace and the server's account of when a frame is played is the same for the player
// and for a client recording the monitor. A player late on a loaded machine leaves the sink
// without audio a moment, which moves every later frame on: each snapshot is kept.
class Player {
 public:
  // The recording is made before it plays: made while it plays, on a loaded machine, it
  // would come too late for the sink now and then.
  explicit Player(const std::string& sink, double seconds = kSeconds, double leadSeconds = 0)
      : sink_(sink), lead_(static_cast<size_t>(std::lround(leadSeconds * kRate))) {
    frames_.assign(2 * lead_, 0.f);
    SyntheticSource recording(Plan(seconds));
    std::vector<float> block(2 * kRate / 50);  // 20 ms
    double ignored = 0;
    while (const size_t frames = recording.Read(block.data(), block.size() / 2, ignored)) {
      frames_.insert(frames_.end(), block.begin(),
                     block.begin() + static_cast<ptrdiff_t>(2 * frames));
    }
  }

  bool Play(std::string& error) {
    // A card's input never waits for the machine: the player goes first where it may (as
    // root), so that a loaded machine does not leave the sink without audio.
    sched_param first{};
    first.sched_priority = 1;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &first);
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "zelvoran test");
    const bool played = Connect(loop, context) && Stream(loop, context);
    if (!played) error = pa_strerror(pa_context_errno(context));
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    return played;
  }

  // When the recording's first frame is (or was) heard; 0 until the server has said.
  double RecordingStart() const { return start_.load(); }

  // When the first frame was heard by the server's first account after the sink played the
  // frame at `second` into the recording: the sink's own timing of that frame.
  double StartWhenPlayed(double second) const {
    const double frame = static_cast<double>(lead_) + second * kRate;
    const std::scoped_lock lock(mutex_);
    for (const auto& [playing, start] : accounts_) {
      if (playing >= frame) return start;
    }
    return accounts_.empty() ? 0 : accounts_.back().second;
  }

 private:
  static constexpr size_t kFrameBytes = 2 * sizeof(float);
  static constexpr double kAskSeconds = 0.01;  // a snapshot at most this often

  static bool Connect(pa_mainloop* loop, pa_context* context) {
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
    for (;;) {
      const pa_context_state_t state = pa_context_get_state(context);
      if (state == PA_CONTEXT_READY) return true;
      if (!PA_CONTEXT_IS_GOOD(state) || pa_mainloop_iterate(loop, 1, nullptr) < 0) return false;
    }
  }

  // Writes as much as the server takes, asks for a snapshot now and then, and waits for the
  // sink to play the last frame.
  bool Stream(pa_mainloop* loop, pa_context* context) {
    const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, kRate, 2};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(kRate / 25 * kFrameBytes);  // 40 ms
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    pa_stream* out = pa_stream_new(context, "recording", &format, nullptr);
    if (out == nullptr) return false;
    bool ok = pa_stream_connect_playback(out, sink_.c_str(), &attr, PA_STREAM_NOFLAGS, nullptr,
                                         nullptr) >= 0;
    while (ok && pa_stream_get_state(out) != PA_STREAM_READY) {
      ok =
          PA_STREAM_IS_GOOD(pa_stream_get_state(out)) && pa_mainloop_iterate(loop, 1, nullptr) >= 0;
    }
    const size_t total = frames_.size() / 2;
    size_t written = 0;
    double nextAsk = 0;
    while (ok && written < total) {
      const size_t room = std::min(pa_stream_writable_size(out) / kFrameBytes, total - written);
      if (room > 0) {
        ok = pa_stream_write(out, frames_.data() + 2 * written, room * kFrameBytes, nullptr, 0,
                             PA_SEEK_RELATIVE) >= 0;
        written += room;
      }
      if (!asking_ && RealtimeSeconds() >= nextAsk) {
        nextAsk = RealtimeSeconds() + kAskSeconds;
        pa_operation* asked = pa_stream_update_timing_info(out, &OnTiming, this);
        asking_ = asked != nullptr;
        if (asked != nullptr) pa_operation_unref(asked);
      }
      ok = ok && pa_mainloop_iterate(loop, 1, nullptr) >= 0;
    }
    pa_operation* drained = ok ? pa_stream_drain(out, nullptr, nullptr) : nullptr;
    while (drained != nullptr && pa_operation_get_state(drained) == PA_OPERATION_RUNNING &&
           pa_mainloop_iterate(loop, 1, nullptr) >= 0) {
    }
    if (drained != nullptr) pa_operation_unref(drained);
    pa_stream_disconnect(out);
    pa_stream_unref(out);
    return ok;
  }

  // At the snapshot's moment the sink plays the frame its latency behind the stream's read
  // index.
  static void OnTiming(pa_stream* stream, int success, void* self) {
    auto* player = static_cast<Player*>(self);
    player->asking_ = false;
    const pa_timing_info* info = success != 0 ? pa_stream_get_timing_info(stream) : nullptr;
    if (info == nullptr || info->read_index_corrupt != 0 || info->playing == 0) return;
    const double playing = static_cast<double>(info->read_index) / kFrameBytes -
                           static_cast<double>(info->sink_usec) * 1e-6 * kRate;
    if (playing < 0) return;  // the sink has not played the first frame yet
    const double at = static_cast<double>(info->timestamp.tv_sec) +
                      static_cast<double>(info->timestamp.tv_usec) * 1e-6;
    const double start = at + (static_cast<double>(player->lead_) - playing) / kRate;
    player->start_.store(start);
    const std::scoped_lock lock(player->mutex_);
    player->accounts_.emplace_back(playing, start);
  }

  const std::string sink_;
  const size_t lead_;          // frames of silence before the recording
  std::vector<float> frames_;  // interleaved: the audio, the PPS pulse
  bool asking_ = false;        // a snapshot is under way
  std::atomic<double> start_{0};
  mutable std::mutex mutex_;
  std::vector<std::pair<double, double>> accounts_;  // the frame played, the first's moment
};

class LivePath : public ::testing::Test {
 protected:
  void SetUp() override {
    if (zelvoran::testing::SoundServer::Program().isEmpty()) {
      GTEST_SKIP() << "pulseaudio is not installed";
    }
    ASSERT_TRUE(server_.Start()) << "the test's own sound server does not start";
    gps_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(gps_, 0);
    ASSERT_EQ(grantpt(gps_), 0);
    ASSERT_EQ(unlockpt(gps_), 0);
  }
  void TearDown() override {
    if (gps_ >= 0) ::close(gps_);
  }

  // Starts zelvoran-dsp on the sink's monitor (or a name that fits it) and waits until it
  // records.
  void StartDsp(const QStringList& more, const std::string& name = {}) {
    QStringList args{"--device", QString::fromStdString(name.empty() ? server_.Monitor() : name)};
    args << more;
    dsp_.start(ZELVORAN_DSP_BINARY, args);
    ASSERT_TRUE(dsp_.waitForStarted(10000));
    for (int i = 0; i < 200 && !server_.Recording(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(server_.Recording()) << dsp_.readAllStandardError().toStdString();
  }

  // RMC for each second of the recording, each written kSentenceDelay after its edge is
  // heard.
  void WriteSentences(const Player& player) const {
    while (player.RecordingStart() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (int k = 0; k < static_cast<int>(kSeconds); ++k) {
      SleepUntil(player.RecordingStart() + k + kSentenceDelay);
      const std::string rmc = Rmc(static_cast<int32_t>(kStart) + k);
      if (::write(gps_, rmc.data(), rmc.size()) != static_cast<ssize_t>(rmc.size())) return;
    }
  }

  // Stops zelvoran-dsp for kHeldSeconds, lets it run kFreeSeconds, and so on until `over`.
  void HoldBack(const Player& player, const std::atomic<bool>& over) {
    const auto pid = static_cast<pid_t>(dsp_.processId());
    while (player.RecordingStart() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (double at = player.RecordingStart() + 0.05; !over.load();
         at += kHeldSeconds + kFreeSeconds) {
      SleepUntil(at);
      ::kill(pid, SIGSTOP);
      SleepUntil(at + kHeldSeconds);
      ::kill(pid, SIGCONT);
    }
  }

  // Plays the recording with its sentences, waits for zelvoran-dsp to end and returns the
  // moments its log lines say the sweeps passed the dial.
  std::vector<double> PlayAndHear(const std::string& capture, Player& player) {
    std::string error;
    bool played = false;
    std::thread playing([&] { played = player.Play(error); });
    std::atomic<bool> over{false};
    std::thread holding([&] { HoldBack(player, over); });
    WriteSentences(player);
    playing.join();
    over.store(true);
    holding.join();
    EXPECT_TRUE(played) << error;
    EXPECT_TRUE(dsp_.waitForFinished(60000));
    EXPECT_EQ(dsp_.exitCode(), 0) << dsp_.readAllStandardError().toStdString();
    testing::HubFixture hub;
    hub.s().UsbFrequency = 71500;
    const std::string stream = zelvoran::testing::ReadFile(capture);
    hub.Feed(std::vector<uint8_t>(stream.begin(), stream.end()));
    std::vector<double> atDial;
    // "12:00:05  43133.512300  43.25": the UTC second and the chirp time.
    for (const std::string& line : hub.view.All("ChpLog")) {
      atDial.push_back(std::stod(line.substr(10, 12)) + kDialSeconds);
      const int utc = std::stoi(line.substr(0, 2)) * 3600 + std::stoi(line.substr(3, 2)) * 60 +
                      std::stoi(line.substr(6, 2));
      EXPECT_EQ(utc, static_cast<int>(std::floor(atDial.back()))) << line;
    }
    return atDial;
  }

  zelvoran::testing::SoundServer server_{"zelvoran_live"};
  zelvoran::testing::TempDir dir_;
  QProcess dsp_;
  int gps_ = -1;
};

TEST_F(LivePath, TheLogIsTheRecordingsTruthWithTheSecondsFromNmeaOrGpsd) {
  QString gpsd = QStandardPaths::findExecutable("gpsd");
  if (gpsd.isEmpty()) gpsd = QStandardPaths::findExecutable("gpsd", {"/usr/sbin", "/sbin"});
  std::vector<double> truth;
  for (const TrueSweep& sweep : SweepsOf(Plan())) {
    if (sweep.heard) truth.push_back(sweep.atDial);
  }
  ASSERT_EQ(truth.size(), 2u);
  const int seconds = static_cast<int>(kSeconds) + 3;
  for (const bool throughGpsd : {false, true}) {
    SCOPED_TRACE(throughGpsd ? "gpsd" : "NMEA");
    const std::string capture = dir_.File(throughGpsd ? "gpsd.cap" : "nmea.cap");
    QStringList utc{"--nmea", QString::fromLocal8Bit(ptsname(gps_)) + ",9600"};
    QProcess daemon;
    if (throughGpsd) {
      ASSERT_FALSE(gpsd.isEmpty()) << "gpsd is not installed";
      const int port = zelvoran::testing::FreeLoopbackPort();
      daemon.start(gpsd, {"-N", "-n", "-b", "-S", QString::number(port),
                          QString::fromLocal8Bit(ptsname(gps_))});
      ASSERT_TRUE(daemon.waitForStarted(5000));
      for (int i = 0; i < 100 && !zelvoran::testing::LoopbackPortAnswers(port); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      // gpsd learns the receiver and its cycle from a few sentences before anyone listens:
      // its first reports come late, and the board learns the GPS's latency from the first.
      for (int k = -8; k < -4; ++k) {
        const std::string rmc = Rmc(static_cast<int32_t>(kStart) + k);
        ASSERT_EQ(::write(gps_, rmc.data(), rmc.size()), static_cast<ssize_t>(rmc.size()));
        std::this_thread::sleep_for(std::chrono::seconds(1));
      }
      utc = {"--gpsd", "127.0.0.1:" + QString::number(port)};
    }
    Player player(server_.Sink());
    StartDsp(utc + QStringList{"--seconds", QString::number(seconds), "--capture",
                               QString::fromStdString(capture)});
    const std::vector<double> heard = PlayAndHear(capture, player);
    ASSERT_EQ(heard.size(), truth.size());
    for (size_t i = 0; i < truth.size(); ++i) EXPECT_NEAR(heard[i], truth[i], 20e-6) << i;
    if (throughGpsd) {
      daemon.terminate();
      daemon.waitForFinished(5000);
    }
  }
}

// Each frame of the monitor is timed when the sink plays it, by the server's account, not
// when the reader takes it: the PPS edges of the recording, read half a second late now and
// then, are each at their second of the recording to within the sink's own blocks.
TEST_F(LivePath, ASoundServersFramesAreTimedWhenPlayedHoweverLateTheyAreRead) {
  // The sink plays before its monitor is opened, as a card's input runs before the program
  // takes it: the monitor's timing is the playing sink's from the first snapshot on.
  constexpr double kPlayed = 10;
  Player player(server_.Sink(), kPlayed, 1.5);
  std::string playError;
  bool played = false;
  std::thread playing([&] { played = player.Play(playError); });
  for (int i = 0; i < 500 && player.RecordingStart() == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::string error;
  auto device = CaptureDevice::Open(server_.Monitor(), error);
  if (!device) playing.join();
  ASSERT_TRUE(device) << error;
  std::vector<float> block(2 * 4096);
  float last = 0;
  std::vector<double> edges;  // each PPS edge's moment by the frames' timing
  double nextHold = RealtimeSeconds() + 1;
  for (double heard = 0; heard < kPlayed - 1;) {
    double host = 0;
    const size_t n = device->Read(block.data(), 4096, host);
    heard += static_cast<double>(n) / kRate;
    for (size_t i = 0; i < n; ++i) {
      const float pps = block[2 * i + 1];
      if (last < 0.4f && pps >= 0.4f) edges.push_back(host + static_cast<double>(i) / kRate);
      last = pps;
    }
    if (RealtimeSeconds() > nextHold) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      nextHold = RealtimeSeconds() + 1.3;
    }
  }
  device->Stop();
  playing.join();
  EXPECT_TRUE(played) << playError;
  for (size_t k = 0; k < edges.size(); ++k) {
    const double second = std::round(edges[k] - player.RecordingStart());
    EXPECT_NEAR(edges[k] - player.StartWhenPlayed(second), second, 0.02) << k;
  }
  EXPECT_GE(edges.size(), 7u);
}

// The sink unloaded and loaded again is a card pulled and plugged in; the server stopped and
// started again, a sound server restarted. Each going and coming is one line of the
// program's own, capture resumes by the source's name (a part of it, as given), and the
// stream's clock runs on meanwhile, second by second.
TEST_F(LivePath, ASourceThatGoesIsSaidOnceAndOpenedAgainByItsName) {
  const std::string capture = dir_.File("away.cap");
  StartDsp({"--pps", "none", "--capture", QString::fromStdString(capture)}, "ZELVORAN_live");
  auto waitUntil = [&](bool recording) {
    for (int i = 0; i < 200 && server_.Recording() != recording; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return server_.Recording() == recording;
  };
  ASSERT_TRUE(server_.UnloadSink());
  ASSERT_TRUE(waitUntil(false));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(server_.LoadSink());
  EXPECT_TRUE(waitUntil(true));  // within its 2 s
  server_.Stop();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  ASSERT_TRUE(server_.Start());
  EXPECT_TRUE(waitUntil(true));
  std::this_thread::sleep_for(std::chrono::seconds(3));  // a few seconds of its stream
  ::kill(static_cast<pid_t>(dsp_.processId()), SIGTERM);
  ASSERT_TRUE(dsp_.waitForFinished(10000));
  EXPECT_EQ(dsp_.exitCode(), 0);
  const std::string monitor = "zelvoran-dsp: sound input \"" + server_.Monitor() + "\" ";
  const QStringList lines = QString::fromStdString(dsp_.readAllStandardError().toStdString())
                                .split('\n', Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
  for (int i = 0; i < 4; ++i) {
    const std::string line = lines[i].toStdString();
    EXPECT_EQ(line.rfind(monitor, 0), 0u) << line;
    const char* said = i % 2 == 0 ? "went away (" : "is back";
    EXPECT_NE(line.find(said), std::string::npos) << line;
  }
  testing::HubFixture hub;
  const std::string stream = zelvoran::testing::ReadFile(capture);
  hub.Feed(std::vector<uint8_t>(stream.begin(), stream.end()));
  std::vector<int> seconds;
  for (const std::string& t : hub.view.All("TimeEdit")) {
    if (t.size() == 8 && t[2] == ':') {
      seconds.push_back(std::stoi(t.substr(0, 2)) * 3600 + std::stoi(t.substr(3, 2)) * 60 +
                        std::stoi(t.substr(6, 2)));
    }
  }
  ASSERT_GE(seconds.size(), 4u);
  for (size_t i = 1; i < seconds.size(); ++i) {
    EXPECT_EQ(seconds[i], (seconds[i - 1] + 1) % 86400) << i;
  }
}

}  // namespace
}  // namespace zelvoran::dsp
