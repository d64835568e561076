#include "sdr/sdr_board.h"

#include <algorithm>
#include <cmath>

#include "board/stream_encoder.h"
#include "link/protocol.h"
#include "sdr/dial_channel.h"

namespace zelvoran::sdr {
namespace {

constexpr size_t kBlockSamples = 1 << 16;
constexpr double kExtraLagSeconds = 1;
constexpr int kReportLatencyMs = 20;
constexpr size_t kMostPending = 256;
constexpr double kLevelReference = 1e-6;  // 0 dB of the level byte: -60 dBFS mean power
constexpr double kLevelOverSnrDb = 20;    // a detection's level: its SNR in 3 kHz and this
constexpr double kClipped = 0.999;
constexpr int64_t kDay = 86400;
constexpr double kMostCatchUpMs = 5000;
constexpr double kSweepSeconds = 0.1;  // an annotation spans the sweep this long at the dial

int64_t FloorDiv(int64_t a, int64_t b) {
  return a >= 0 ? a / b : -((-a + b - 1) / b);
}

}  // namespace

struct SdrBoard::Engine {
  Engine(IqSource& source, const SdrBoardSetup& setup)
      : source(source),
        setup(setup),
        rate(source.SampleRate()),
        clock({rate, setup.ppsInjected, setup.utc}),
        finder(
            {rate, 100e3, setup.dialHz}, [this](const BandSweep& s) { Found(s); }, setup.window),
        channel(rate, setup.dialHz) {}

  bool Step(std::vector<uint8_t>& out);
  void Start();
  void Measure(const IqBlock& b);
  void Found(const BandSweep& sweep);
  void Emit(std::vector<uint8_t>& out, double untilSeconds);
  void EmitMillisecond(std::vector<uint8_t>& out, int64_t ms);
  double AnalysedSeconds() const { return clock.SecondsOf(static_cast<double>(taken)); }

  IqSource& source;
  SdrBoardSetup setup;
  double rate;
  SampleClock clock;
  BandSweepFinder finder;
  DialChannel channel;
  IqBlock block;
  bool started = false;
  bool ended = false;
  uint64_t taken = 0;
  double codecPhase = 0;
  int64_t nextMs = 0;
  // The input level over the last whole second.
  double levelPower = 0;
  size_t levelSamples = 0;
  bool levelClipped = false;
  uint8_t level = 0;
  std::vector<board::DetectionReport> pending;
  board::CommandReader commands;
};

SdrBoard::SdrBoard(IqSource& source, const SdrBoardSetup& setup)
    : engine_(std::make_unique<Engine>(source, setup)) {}

SdrBoard::~SdrBoard() = default;

bool SdrBoard::Step(std::vector<uint8_t>& out) {
  return engine_->Step(out);
}

double SdrBoard::InputSeconds() const {
  return static_cast<double>(engine_->taken) / engine_->rate;
}

const SampleClock& SdrBoard::clock() const {
  return engine_->clock;
}

void SdrBoard::Receive(const uint8_t* data, size_t count) {
  board::CommandReader::Command command;
  for (size_t i = 0; i < count; ++i) engine_->commands.Feed(data[i], command);
}

void SdrBoard::Engine::Start() {
  started = true;
  const double start = clock.SecondsOf(static_cast<double>(block.firstSample));
  // The virtual codec's counter reads 0 at the first sample and runs at 8000 per UTC second.
  codecPhase = std::fmod(8000.0 - std::fmod(start * 8000, 8000.0), 8000.0);
  nextMs = static_cast<int64_t>(std::ceil(start * 1000)) + kRawDelayMs;
}

bool SdrBoard::Engine::Step(std::vector<uint8_t>& out) {
  if (ended) return false;
  if (!source.Read(block, kBlockSamples)) {
    // The last crossings cannot end: the stream ends with the last sample analysed.
    Emit(out, AnalysedSeconds());
    ended = true;
    return false;
  }
  clock.Take(block);
  if (setup.block) setup.block(block, clock);
  if (!started) Start();
  if (setup.record != nullptr) {
    setup.record->Write(block, clock.UtcOf(static_cast<double>(block.firstSample)));
  }
  Measure(block);
  channel.Take(block);
  finder.Take(block, clock);
  taken = block.firstSample + block.samples.size();
  Emit(out, AnalysedSeconds() - finder.Latency() - kExtraLagSeconds);
  return true;
}

void SdrBoard::Engine::Measure(const IqBlock& b) {
  const auto perSecond = static_cast<size_t>(rate);
  for (const Iq& x : b.samples) {
    levelPower += std::norm(x);
    levelClipped |= std::abs(x.real()) >= kClipped || std::abs(x.imag()) >= kClipped;
    if (++levelSamples == perSecond) {
      const double db =
          10 * std::log10(levelPower / static_cast<double>(perSecond) / kLevelReference + 1e-30);
      level = levelClipped ? 255 : static_cast<uint8_t>(std::clamp(std::lround(db * 4), 0L, 254L));
      levelPower = 0;
      levelSamples = 0;
      levelClipped = false;
    }
  }
}

void SdrBoard::Engine::Found(const BandSweep& sweep) {
  if (setup.sweep) setup.sweep(sweep);
  if (setup.record != nullptr && setup.annotateSweeps) {
    SigmfAnnotation note;
    note.sampleStart = setup.record->FileSample(sweep.sample);
    note.sampleCount = static_cast<uint64_t>(kSweepSeconds * rate);
    note.freqLowerHz = setup.dialHz;
    note.freqUpperHz = setup.dialHz + sweep.rateHzPerS * kSweepSeconds;
    note.label = "sweep";
    note.comment = "passed the dial at " +
                   IsoTimeText(UtcStamp{clock.DayOrigin(), 0}.Plus(sweep.atDialSeconds)) + ", " +
                   std::to_string(std::lround(sweep.snrDb)) + " dB in 3 kHz";
    setup.record->Annotate(note);
  }
  if (pending.size() < kMostPending) {
    pending.push_back(board::EncodeDetection(sweep.atDialSeconds, codecPhase,
                                             std::max(0.0, sweep.snrDb + kLevelOverSnrDb),
                                             kReportLatencyMs));
  }
}

void SdrBoard::Engine::Emit(std::vector<uint8_t>& out, double untilSeconds) {
  if (!started) return;
  const double gapMs = untilSeconds * 1000 - static_cast<double>(nextMs);
  if (gapMs > kMostCatchUpMs && clock.timing() == Timing::Host) {
    nextMs = static_cast<int64_t>(std::floor(untilSeconds * 1000));
  }
  while (static_cast<double>(nextMs + 1) / 1000 <= untilSeconds) EmitMillisecond(out, nextMs++);
}

void SdrBoard::Engine::EmitMillisecond(std::vector<uint8_t>& out, int64_t ms) {
  const int64_t second = FloorDiv(ms, 1000);
  const int64_t inSecond = ms - second * 1000;
  if (inSecond == 500) {
    board::PutLevelMessage(out, level, static_cast<uint32_t>(((second + 1) % kDay + kDay) % kDay));
  }
  if (inSecond == 0) {
    board::PutPpsMessage(out, board::PpsSampleIndex(codecPhase), board::PpsFraction(codecPhase),
                         clock.timing() == Timing::Pps ? 255 : 0);
  }
  size_t kept = 0;
  for (const board::DetectionReport& r : pending) {
    if (r.sendMs <= ms) {
      board::PutDetectionMessage(out, r);
    } else {
      pending[kept++] = r;
    }
  }
  pending.resize(kept);
  const double sample = clock.SampleAt(static_cast<double>(ms - kRawDelayMs) / 1000);
  board::PutEscaped(out, channel.ByteAt(sample));
}

}  // namespace zelvoran::sdr
