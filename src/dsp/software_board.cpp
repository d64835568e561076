// The engine. Every time comes from the map of input frames to UTC, which the PPS edges keep;
// the codec is virtual and runs at exactly 8000 samples per UTC second, its counter at a fixed
// phase to UTC. The stream is written in board milliseconds a fixed lag behind the audio
// analysed, so each millisecond's messages and envelope byte are known when it is written.
#include "dsp/software_board.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "board/stream_encoder.h"
#include "dsp/audio_conditioner.h"
#include "dsp/chirp_correlator.h"
#include "dsp/pps_edge_finder.h"
#include "dsp/pps_watch.h"
#include "dsp/sweep_detector.h"
#include "dsp/time_map.h"
#include "link/frame_escape.h"
#include "link/protocol.h"

namespace zelvoran::dsp {
namespace {

constexpr size_t kBlockFrames = 4096;
constexpr double kLagSeconds = 0.7;  // stream behind the analysed audio
constexpr int kReportLatencyMs = 20;
constexpr size_t kMostPending = 64;
constexpr double kLevelReference = 1e-6;  // 0 dB of the level byte: -60 dBFS mean power
constexpr double kPullShare = 0.01;       // of the computer clock's error taken per block
constexpr int64_t kDay = 86400;
constexpr double kMostCatchUpMs = 5000;
constexpr size_t kRunMs = 64;

int64_t FloorDiv(int64_t a, int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

// std::floor(x) as an integer, for x within the integers' range, without the library's call
// that std::floor is on an x86-64 without SSE4.1 (the stream takes one a millisecond).
int64_t FloorToInt(double x) {
  const auto t = static_cast<int64_t>(x);
  return static_cast<double>(t) > x ? t - 1 : t;
}

const char* ChannelName(PpsChannel channel) {
  return channel == PpsChannel::Left ? "left" : "right";
}

}  // namespace

struct SoftwareBoard::Engine {
  Engine(AudioSource& source, const SoftwareBoardSetup& setup)
      : source(source),
        setup(setup),
        rate(source.SampleRate()),
        channels(source.Channels()),
        correlator(rate),
        detector(correlator.Lobe()),
        finder(rate),
        onTime(rate, setup.polarity),
        watch(rate, std::isnan(setup.startSecondOfDay), ChannelName(setup.pps)),
        map(rate) {
    ppsChannel = -1;
    audioChannel = 0;
    if (channels == 2 && setup.pps == PpsChannel::Right) ppsChannel = 1;
    if (channels == 2 && setup.pps == PpsChannel::Left) {
      ppsChannel = 0;
      audioChannel = 1;
    }
    block.resize(kBlockFrames * static_cast<size_t>(channels));
    silence.resize(kBlockFrames);
    compensation.fill(0);
    compensation[0] = 1;
    detector.SetThresholdDb(threshold / 4.0);
  }

  bool Step(std::vector<uint8_t>& out);
  void Start(double hostSeconds);
  void Finish();
  void FindEdges(size_t frames);
  void TakeEdge(const PpsStep& edge);
  void Tell(const std::string& line) const {
    if (setup.notice) setup.notice(line);
  }
  std::string InvertedText() const;
  void Analyse(size_t frames);
  void EndLevelSecond();
  void TakePeaks(size_t count);
  void Emit(std::vector<uint8_t>& out, double untilUtc);
  int64_t EnvelopeMs(int64_t ms) const;
  int64_t NextMessageMs(int64_t ms) const;
  void PutMessages(std::vector<uint8_t>& out, int64_t ms);
  bool Named(int64_t second, uint32_t& secondOfDay);
  double HostAt(double frame) const { return lastHost + (frame - lastHostFrame) / rate; }
  double AnalysedUtc() const {
    return map.ToUtc(static_cast<double>(detector.samplesSeen()) * rate /
                     ChirpCorrelator::kOutputRate);
  }
  void Obey(const board::CommandReader::Command& command);

  AudioSource& source;
  SoftwareBoardSetup setup;
  int rate;
  int channels;
  int ppsChannel;
  int audioChannel;
  ChirpCorrelator correlator;
  SweepDetector detector;
  PpsEdgeFinder finder;
  OnTimeEdges onTime;
  PpsWatch watch;
  TimeMap map;
  std::vector<float> block;
  std::vector<float> silence;  // carries the last audio through the filter
  std::array<SweepPeak, 8> peaks{};
  std::array<PpsStep, 8> steps{};
  bool started = false;
  bool ended = false;
  bool live = false;
  double dayOrigin = 0;  // live: the computer clock's midnight before the first block
  double lastHost = 0;
  double lastHostFrame = 0;
  int64_t frames = 0;  // input frames read
  double codecPhase = 0;
  int64_t nextMs = 0;
  // The input level over the last whole second.
  int64_t levelFrames = 0;
  double levelPower = 0;
  bool levelClipped = false;
  uint8_t level = 0;
  uint8_t pulseLevel = 0;
  std::array<board::DetectionReport, kMostPending> pending{};
  size_t pendingCount = 0;
  // Commands.
  board::CommandReader commands;
  float gain = 1;
  uint8_t threshold = 60;
  std::array<double, 16> compensation{};
};

SoftwareBoard::SoftwareBoard(AudioSource& source, const SoftwareBoardSetup& setup)
    : engine_(std::make_unique<Engine>(source, setup)) {}

SoftwareBoard::~SoftwareBoard() = default;

bool SoftwareBoard::Step(std::vector<uint8_t>& out) {
  return engine_->Step(out);
}

double SoftwareBoard::InputSeconds() const {
  return static_cast<double>(engine_->frames) / engine_->rate;
}

void SoftwareBoard::Receive(const uint8_t* data, size_t count) {
  board::CommandReader::Command command;
  for (size_t i = 0; i < count; ++i) {
    if (engine_->commands.Feed(data[i], command)) engine_->Obey(command);
  }
}

void SoftwareBoard::Engine::Obey(const board::CommandReader::Command& command) {
  const auto& body = command.body;
  switch (body[0]) {
    case kGainCommand:
      // The detector's floor follows a change of gain or compensation as it follows an AGC.
      gain = static_cast<float>(std::pow(10.0, 1.5 * body[1] / 20));
      break;
    case kThresholdCommand:
      threshold = body[1];
      detector.SetThresholdDb(threshold / 4.0);
      break;
    case kPpsPolarityCommand:
      onTime.Choose(body[1] != 0 ? PpsPolarity::Falling : PpsPolarity::Rising);
      break;
    case kCoefficientCommand:
      if (body[1] < compensation.size()) {
        const uint32_t raw = (uint32_t{body[2]} << 16) | (uint32_t{body[3]} << 8) | body[4];
        compensation[body[1]] =
            static_cast<double>(static_cast<int32_t>(raw << 8) >> 8) / 8388608.0;
        // The receiver sends the sixteen in order: the set changes only when it is complete.
        if (body[1] == compensation.size() - 1) {
          correlator.SetCompensation(compensation);
          detector.SetLobe(correlator.Lobe());
        }
      }
      break;
    default:
      break;
  }
}

void SoftwareBoard::Engine::Start(double hostSeconds) {
  started = true;
  live = !std::isnan(hostSeconds);
  double startUtc = setup.startSecondOfDay;
  if (live) {
    dayOrigin = std::floor(hostSeconds / kDay) * kDay;
    startUtc = hostSeconds - dayOrigin;
    lastHost = hostSeconds;
  }
  if (std::isnan(startUtc)) startUtc = 0;
  map.SetAnchor(0, startUtc);
  // The codec's counter reads 0 at the first frame.
  codecPhase = std::fmod(8000.0 - std::fmod(startUtc * 8000, 8000.0), 8000.0);
  nextMs = static_cast<int64_t>(std::ceil(startUtc * 1000)) + kRawDelayMs;
}

bool SoftwareBoard::Engine::Step(std::vector<uint8_t>& out) {
  if (ended) return false;
  double host = std::nan("");
  const size_t n = source.Read(block.data(), kBlockFrames, host);
  if (!started) Start(host);
  if (n == 0) {
    Finish();
    Emit(out, map.ToUtc(static_cast<double>(frames)));
    ended = true;
    return false;
  }
  if (live) {
    lastHost = host;
    lastHostFrame = static_cast<double>(frames);
    if (ppsChannel < 0) map.PullAnchor(lastHostFrame, host - dayOrigin, kPullShare);
  }
  if (ppsChannel >= 0) FindEdges(n);
  Analyse(n);
  frames += static_cast<int64_t>(n);
  Emit(out, AnalysedUtc() - kLagSeconds);
  return true;
}

// Zeros carry the last of the audio through the filter, up to the output that stands for the
// last frame; the detector then judges what its floor held back.
void SoftwareBoard::Engine::Finish() {
  const auto last = static_cast<int64_t>(
      std::floor(static_cast<double>(frames) * ChirpCorrelator::kOutputRate / rate));
  while (detector.samplesSeen() < last) {
    correlator.Push(silence.data(), std::min(correlator.Room(), kBlockFrames));
    if (const auto* z = correlator.Correlate()) {
      const auto wanted = static_cast<size_t>(last - detector.samplesSeen());
      const size_t count = std::min(correlator.HopOutputs(), wanted);
      TakePeaks(detector.Feed(z, count, peaks.data(), peaks.size()));
    }
  }
  TakePeaks(detector.Finish(peaks.data(), peaks.size()));
}

void SoftwareBoard::Engine::FindEdges(size_t n) {
  const float* channel = block.data() + ppsChannel;
  const auto stride = static_cast<size_t>(channels);
  watch.Scan(channel, stride, n);
  const size_t found = finder.Scan(channel, stride, n, steps.data(), steps.size());
  for (size_t i = 0; i < found; ++i) {
    std::array<PpsStep, OnTimeEdges::kMostAtOnce> edges{};
    const size_t count = onTime.Take(steps[i], edges.data());
    for (size_t k = 0; k < count; ++k) TakeEdge(edges[k]);
  }
  if (onTime.InvertedNoticeDue()) Tell(InvertedText());
  const std::string silent = watch.NoticeDue();
  if (!silent.empty()) Tell(silent);
}

void SoftwareBoard::Engine::TakeEdge(const PpsStep& edge) {
  int64_t named = -1;
  if (live) {
    const double host = HostAt(edge.frame);
    named = setup.utc != nullptr ? setup.utc->SecondOfEdge(host)
                                 : std::llround(host - dayOrigin) % kDay;
  }
  if (!map.AddEdge(edge.frame, named)) return;
  pulseLevel = static_cast<uint8_t>(std::clamp(std::lround(std::abs(edge.height) * 256), 0L, 255L));
  watch.EdgeTaken();
}

std::string SoftwareBoard::Engine::InvertedText() const {
  const bool rising = onTime.Chosen() == PpsPolarity::Rising;
  const long ms = std::lround(onTime.PulseSeconds() * 1000);
  return std::string("the PPS pulse on the ") + ChannelName(setup.pps) +
         " channel looks inverted: it leads with its " + (rising ? "falling" : "rising") +
         " edges, and the " + (rising ? "rising" : "falling") + " ones, " + std::to_string(ms) +
         " ms later, are taken as on time";
}

// The audio goes straight into the filter's buffer. Runs are cut where a second of level ends,
// so that each second's sum is its own, and where the filter's buffer is full.
void SoftwareBoard::Engine::Analyse(size_t n) {
  const auto stride = static_cast<size_t>(channels);
  const float* channel = block.data() + audioChannel;
  for (size_t done = 0; done < n;) {
    const size_t take =
        std::min({n - done, static_cast<size_t>(rate - levelFrames), correlator.Room()});
    const LevelSum sum = Condition(channel + done * stride, stride, take, gain, correlator.Space());
    correlator.Pushed(take);
    levelPower += sum.power;
    levelClipped |= sum.clipped;
    levelFrames += static_cast<int64_t>(take);
    done += take;
    if (levelFrames == rate) EndLevelSecond();
    if (const auto* z = correlator.Correlate()) {
      TakePeaks(detector.Feed(z, correlator.HopOutputs(), peaks.data(), peaks.size()));
    }
  }
}

void SoftwareBoard::Engine::EndLevelSecond() {
  const double db = 10 * std::log10(levelPower / rate / kLevelReference + 1e-30);
  level = levelClipped ? 255 : static_cast<uint8_t>(std::clamp(std::lround(db * 4), 0L, 254L));
  levelFrames = 0;
  levelPower = 0;
  levelClipped = false;
}

void SoftwareBoard::Engine::TakePeaks(size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const double frame = peaks[i].sample * rate / ChirpCorrelator::kOutputRate;
    const board::DetectionReport report =
        board::EncodeDetection(map.ToUtc(frame), codecPhase, peaks[i].levelDb, kReportLatencyMs);
    if (report.level < threshold || pendingCount == kMostPending) continue;
    pending[pendingCount++] = report;
  }
}

void SoftwareBoard::Engine::Emit(std::vector<uint8_t>& out, double untilUtc) {
  // When the UTC source renames the seconds far from where they stood (a computer clock
  // hours off, corrected by the GPS) the stream jumps to the new time rather than sending,
  // or waiting out, the whole difference.
  const double gapMs = untilUtc * 1000 - static_cast<double>(nextMs);
  if (std::abs(gapMs) > kMostCatchUpMs) nextMs = static_cast<int64_t>(std::floor(untilUtc * 1000));
  // A run of milliseconds at a time: their envelope bytes first (none waits on another), then
  // the line, the bytes gathered here between the messages.
  std::array<uint8_t, kRunMs> envelope{};
  std::array<uint8_t, 2 * kRunMs> line{};
  while (static_cast<double>(nextMs + 1) / 1000 <= untilUtc) {
    size_t count = 0;
    for (int64_t ms = nextMs; count < kRunMs && static_cast<double>(ms + 1) / 1000 <= untilUtc;
         ++ms, ++count) {
      envelope[count] = detector.EnvelopeByte(EnvelopeMs(ms));
    }
    size_t length = 0;
    int64_t messageMs = NextMessageMs(nextMs);
    for (size_t i = 0; i < count; ++i, ++nextMs) {
      if (nextMs == messageMs) {
        out.insert(out.end(), line.begin(), line.begin() + static_cast<std::ptrdiff_t>(length));
        length = 0;
        PutMessages(out, nextMs);
        messageMs = NextMessageMs(nextMs + 1);
      }
      EscapeByte(envelope[i], [&](uint8_t b) { line[length++] = b; });
    }
    out.insert(out.end(), line.begin(), line.begin() + static_cast<std::ptrdiff_t>(length));
  }
}

// The detector's millisecond heard at the codec at board millisecond `ms`.
int64_t SoftwareBoard::Engine::EnvelopeMs(int64_t ms) const {
  const double frame = map.ToFrame(static_cast<double>(ms - kRawDelayMs) / 1000);
  const double sample = frame * ChirpCorrelator::kOutputRate / rate;
  return FloorToInt(sample / SweepDetector::kSamplesPerMs);
}

bool SoftwareBoard::Engine::Named(int64_t second, uint32_t& secondOfDay) {
  if (live && setup.utc != nullptr) {
    const int32_t named = setup.utc->SecondNear(HostAt(map.ToFrame(static_cast<double>(second))));
    if (named < 0) return false;
    secondOfDay = static_cast<uint32_t>(named);
    return true;
  }
  secondOfDay = static_cast<uint32_t>(((second % kDay) + kDay) % kDay);
  return true;
}

// The first board millisecond from `ms` on that sends a message before its envelope byte: a
// level's or a PPS message's half second, or when the first detection pending is due.
int64_t SoftwareBoard::Engine::NextMessageMs(int64_t ms) const {
  int64_t next = FloorDiv(ms + 499, 500) * 500;
  for (size_t i = 0; i < pendingCount; ++i) next = std::min(next, pending[i].sendMs);
  return std::max(next, ms);
}

void SoftwareBoard::Engine::PutMessages(std::vector<uint8_t>& out, int64_t ms) {
  const int64_t second = FloorDiv(ms, 1000);
  const int64_t inSecond = ms - second * 1000;
  uint32_t secondOfDay = 0;
  if (inSecond == 500 && Named(second + 1, secondOfDay)) {
    board::PutLevelMessage(out, level, secondOfDay);
  }
  if (inSecond == 0 && (ppsChannel < 0 || map.EdgeAt(second))) {
    board::PutPpsMessage(out, board::PpsSampleIndex(codecPhase), board::PpsFraction(codecPhase),
                         ppsChannel < 0 ? 0 : pulseLevel);
  }
  size_t kept = 0;
  for (size_t i = 0; i < pendingCount; ++i) {
    if (pending[i].sendMs <= ms) {
      board::PutDetectionMessage(out, pending[i]);
    } else {
      pending[kept++] = pending[i];
    }
  }
  pendingCount = kept;
}

}  // namespace zelvoran::dsp
