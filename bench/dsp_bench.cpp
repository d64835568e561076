// The software board on a one-hour 48 kHz stereo recording whose card runs 37 ppm fast: thirty
// sounders with in-band SNRs spread from -4 to +26 dB, the stream run through the receiver's
// replay path. Reports the share of sweeps logged, the timing errors against the ground truth,
// the detections where no sweep was sent, the period column and statistics table, the same
// recording timed without its PPS channel, the speed on one core and the allocations made per
// audio block. Then the receiver's conditions, one at a time from the same base: lightning,
// noise bursts, a receiver AGC, sweeps that are not sounders', several modes, odd rates and
// samples that are no number, each scored the same way (--only NAME_PART runs those alone).
// Then every PPS condition at 44.1, 48, 96 and 192 kHz (--pps-minutes each; 0 leaves them out).
// Exits 1 when a goal is missed.
//   dsp_bench [--minutes N] [--only NAME_PART] [--pps-minutes N] [--pps-only NAME_PART]
//     [--keep DIR]
#include <QGuiApplication>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "app/replay.h"
#include "dsp/on_time_edges.h"
#include "dsp/pps_edge_finder.h"
#include "dsp/recording_source.h"
#include "dsp/software_board.h"
#include "dsp/synthetic_pps.h"
#include "dsp/synthetic_recording.h"
#include "thirty_sounders.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace zelvoran::dsp {
namespace {

constexpr double kDialSeconds = 71.5;  // 7150 kHz at 100 kHz/s
constexpr double kStart = 12 * 3600;
constexpr double kPpm = 37;

struct Run {
  std::vector<uint8_t> stream;
  double seconds = 0;
  long steadyAllocations = 0;
  long steadyBlocks = 0;
};

Run RunBoard(const std::string& wav, PpsChannel pps) {
  std::string error;
  auto source = RecordingSource::Open(wav, error);
  if (!source) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(2);
  }
  SoftwareBoardSetup setup;
  setup.pps = pps;
  setup.startSecondOfDay = kStart;
  Run run;
  run.stream.reserve(8'000'000);
  SoftwareBoard board(*source, setup);
  const auto begin = std::chrono::steady_clock::now();
  long blocks = 0;
  long before = 0;
  while (board.Step(run.stream)) {
    if (++blocks == 100) before = g_allocations.load();
  }
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  run.steadyAllocations = g_allocations.load() - before;
  run.steadyBlocks = blocks - 100;
  return run;
}

struct LogLine {
  double atDial;  // the detection's time: chirp time plus the dial's sweep delay
  std::string period;
  std::string phase;
};

std::vector<LogLine> Replay(const std::vector<uint8_t>& stream, const std::string& dir,
                            std::vector<std::string>& statRows) {
  const std::string streamFile = dir + "/stream.bin";
  const std::string statsFile = dir + "/stats.txt";
  std::FILE* f = std::fopen(streamFile.c_str(), "wb");
  std::fwrite(stream.data(), 1, stream.size(), f);
  std::fclose(f);
  ReplayOptions options;
  options.frequency = "7150";
  options.statsFile = statsFile;
  options.stream = streamFile;
  char* text = nullptr;
  size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  RunReplay(options, out, stderr);
  std::fclose(out);
  std::vector<LogLine> lines;
  std::istringstream in(std::string(text, size));
  std::free(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string utc, chirp, level, period, phase;
    if (!(words >> utc >> chirp >> level) || utc.size() != 8 || utc[2] != ':') continue;
    words >> period >> phase;
    lines.push_back({std::fmod(std::stod(chirp) + kDialSeconds, 86400), period, phase});
  }
  std::FILE* stats = std::fopen(statsFile.c_str(), "r");
  char row[256];
  while (stats != nullptr && std::fgets(row, sizeof row, stats) != nullptr) statRows.push_back(row);
  if (stats != nullptr) std::fclose(stats);
  return lines;
}

struct Score {
  int wanted = 0, logged = 0;        // sweeps at +3 dB or more
  int timed = 0;                     // sweeps at +10 dB or more, logged
  double sumSquares = 0, worst = 0;  // their errors, seconds
  int unsent = 0;                    // logged where no sweep was sent
  double worstDrift = 0;             // largest error over the allowed drift (no PPS)
  double worstError = 0;
  std::map<size_t, std::pair<int, int>> named;  // sounder: lines with a period, with its own
  std::map<int, std::pair<int, int>> bySnr;     // 2 dB bins: sent, logged
  std::map<size_t, int> loggedBySounder;
  std::map<size_t, double> lastLogged;  // the sounder's last logged sweep
};

Score Compare(const std::vector<TrueSweep>& truth, const std::vector<LogLine>& lines,
              const board::Scenario& scenario, double ppm) {
  Score score;
  std::vector<bool> used(lines.size());
  for (const TrueSweep& s : truth) {
    if (!s.heard) continue;
    const double t = std::fmod(s.atDial, 86400);
    const double allowed = 0.001 + std::abs(ppm) * 1e-6 * (t - kStart);
    int found = -1;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!used[i] && std::abs(lines[i].atDial - t) < allowed + 0.05) found = static_cast<int>(i);
    }
    const int bin = static_cast<int>(std::floor(s.snrDb / 2)) * 2;
    ++score.bySnr[bin].first;
    if (found >= 0) {
      used[static_cast<size_t>(found)] = true;
      ++score.bySnr[bin].second;
      ++score.loggedBySounder[s.sounder];
      const double error = lines[static_cast<size_t>(found)].atDial - t;
      score.worstDrift = std::max(score.worstDrift, std::abs(error) - allowed);
      score.worstError = std::max(score.worstError, std::abs(error));
      if (s.snrDb >= 10) {
        ++score.timed;
        score.sumSquares += error * error;
        score.worst = std::max(score.worst, std::abs(error));
      }
      const std::string& period = lines[static_cast<size_t>(found)].period;
      const int own = scenario.sounders[s.sounder].period;
      // A multiple of its period is right when the sweeps between went unlogged.
      const auto last = score.lastLogged.find(s.sounder);
      const bool afterGap = last != score.lastLogged.end() &&
                            std::abs(t - last->second - std::atof(period.c_str())) < 1 &&
                            std::atoi(period.c_str()) % own == 0;
      score.lastLogged[s.sounder] = t;
      if (!period.empty()) {
        auto& n = score.named[s.sounder];
        ++n.first;
        if (period == std::to_string(own) || afterGap) {
          ++n.second;
        } else {
          std::printf("  sounder %zu (period %d) at %.6f named %s %s\n", s.sounder,
                      scenario.sounders[s.sounder].period, t, period.c_str(),
                      lines[static_cast<size_t>(found)].phase.c_str());
        }
      }
    }
    if (s.snrDb >= 3) {
      ++score.wanted;
      if (found >= 0) ++score.logged;
    }
  }
  for (bool u : used) score.unsent += u ? 0 : 1;
  return score;
}

// Of the true sweeps flagged (heard, at +3 dB or more), how many were logged, and how many
// there were.
std::pair<int, int> LoggedAmong(const std::vector<TrueSweep>& truth,
                                const std::vector<LogLine>& lines,
                                const std::vector<bool>& flagged) {
  std::pair<int, int> counts{0, 0};
  for (size_t i = 0; i < truth.size(); ++i) {
    if (!flagged[i] || !truth[i].heard || truth[i].snrDb < 3) continue;
    ++counts.second;
    const double t = std::fmod(truth[i].atDial, 86400);
    for (const LogLine& line : lines) {
      if (std::abs(line.atDial - t) < 0.051) {
        ++counts.first;
        break;
      }
    }
  }
  return counts;
}

// Every sounder logged twice or more has its row: its period and its chirp time within 2 ms.
int MissingRows(const board::Scenario& scenario, const Score& score,
                const std::vector<std::string>& rows) {
  int missing = 0;
  for (size_t i = 0; i < scenario.sounders.size(); ++i) {
    const board::Sounder& s = scenario.sounders[i];
    const auto logged = score.loggedBySounder.find(i);
    if (logged == score.loggedBySounder.end() || logged->second < 2) continue;
    const double phase = std::fmod(s.chirp + s.delay, s.period);
    bool found = false;
    for (const std::string& row : rows) {
      std::istringstream words(row);
      std::string period, chirp;
      if (!(words >> period >> chirp)) continue;
      char* end = nullptr;
      const double value = std::strtod(chirp.c_str(), &end);
      // Its own period, or a multiple of it where the sweeps between faded.
      const int rowPeriod = std::atoi(period.c_str());
      if (rowPeriod > 0 && rowPeriod % s.period == 0 && end != chirp.c_str() &&
          std::abs(std::fmod(value, s.period) - phase) < 0.002) {
        found = true;
      }
    }
    if (!found) ++missing;
  }
  return missing;
}

bool Check(bool ok, const char* goal) {
  std::printf("  %-64s %s\n", goal, ok ? "met" : "MISSED");
  return ok;
}

// ---- The receiver's conditions, one at a time from the base recording.

// The recording with one audio sample in `every` seconds that is not a number.
class NanSamples : public AudioSource {
 public:
  NanSamples(const RecordingPlan& plan, double every) : inner_(plan), every_(every) {}
  int SampleRate() const override { return inner_.SampleRate(); }
  int Channels() const override { return inner_.Channels(); }
  size_t Read(float* out, size_t maxFrames, double& hostSeconds) override {
    const size_t n = inner_.Read(out, maxFrames, hostSeconds);
    const auto step = static_cast<int64_t>(every_ * SampleRate());
    for (int64_t next = (frame_ / step + 1) * step; next < frame_ + static_cast<int64_t>(n);
         next += step) {
      out[static_cast<size_t>(next - frame_) * static_cast<size_t>(Channels())] = std::nanf("");
    }
    frame_ += static_cast<int64_t>(n);
    return n;
  }

 private:
  SyntheticSource inner_;
  double every_;
  int64_t frame_ = 0;
};

struct Condition {
  const char* name;
  std::function<void(RecordingPlan&)> apply;
  double nanEvery = 0;  // seconds between samples that are no number
  // Which of the true sweeps the condition is about (reported apart); none when empty.
  std::function<std::vector<bool>(const RecordingPlan&, const std::vector<TrueSweep>&)> concerned =
      {};
};

// The sweeps that follow a burst.
std::vector<bool> AfterBursts(const RecordingPlan& plan, const std::vector<TrueSweep>& truth) {
  std::vector<double> times;
  for (const TrueSweep& s : truth) times.push_back(s.atDial);
  const std::vector<NoiseEvent> bursts = BurstsBefore(plan.bursts, times, plan.seed);
  std::vector<bool> after(truth.size());
  for (size_t i = 0; i < truth.size(); ++i) {
    for (const NoiseEvent& b : bursts) {
      const double gap = truth[i].atDial - (b.start + b.seconds);
      if (gap > 0 && gap <= plan.bursts.farthestSeconds + 1e-6) after[i] = true;
    }
  }
  return after;
}

// The weak companions of the AGC condition.
std::vector<bool> WeakCompanions(const RecordingPlan&, const std::vector<TrueSweep>& truth) {
  std::vector<bool> weak(truth.size());
  for (size_t i = 0; i < truth.size(); ++i) weak[i] = truth[i].sounder >= 30;
  return weak;
}

// A weak sounder 0.4 s after each of the first twelve, which are made strong enough for the
// receiver's AGC to act on them.
void AddWeakCompanions(RecordingPlan& plan) {
  const size_t strong = 12;
  for (size_t i = 0; i < strong; ++i) {
    board::Sounder weak = plan.scenario.sounders[i];
    plan.scenario.sounders[i].strength = 30;
    weak.chirp += 0.4;
    weak.strength = 5;
    weak.heard = 1;
    plan.scenario.sounders.push_back(weak);
  }
  plan.snrSpread = 2;
  plan.agc.on = true;
}

// Sounders at 50 and 200 kHz/s and one heard reversed, 4.5 s after each of nine true ones
// (the true sweeps are 9 s apart or more).
void AddForeignSweeps(RecordingPlan& plan) {
  const double rates[] = {50'000, 200'000, -100'000};
  for (size_t i = 0; i < 9; ++i) {
    const board::Sounder& s = plan.scenario.sounders[i];
    ForeignSounder f;
    f.hzPerSecond = rates[i % 3];
    f.sounder.period = s.period;
    f.sounder.strength = 10 + 2.5 * static_cast<double>(i);
    const double atDial = s.chirp + s.delay + kDialSeconds + 4.5;
    f.sounder.chirp = std::fmod(atDial - 7150e3 / std::abs(f.hzPerSecond) + 10 * s.period,
                                static_cast<double>(s.period));
    plan.foreign.push_back(f);
  }
}

std::vector<Condition> ReceiverConditions() {
  return {
      {"base", [](RecordingPlan&) {}},
      {"lightning, 3 crashes a minute", [](RecordingPlan& p) { p.crashes.perMinute = 3; }},
      {"lightning, 10 crashes a minute", [](RecordingPlan& p) { p.crashes.perMinute = 10; }},
      {"lightning, 10 a minute at +30..+50 dB",
       [](RecordingPlan& p) {
         p.crashes = {10, 30, 50};
       }},
      {"noise bursts 0.1-2 s at +15..+25 dB, 0.5-3 s before 40 % of sweeps",
       [](RecordingPlan& p) { p.bursts.share = 0.4; }, 0, AfterBursts},
      {"receiver AGC, a +5 dB sounder 0.4 s after each of 12 at +30 dB", AddWeakCompanions, 0,
       WeakCompanions},
      {"sweeps at 50 and 200 kHz/s and reversed (not to be logged)", AddForeignSweeps},
      {"three modes: 0.8 ms at -1 dB, 2 ms at -2 dB",
       [](RecordingPlan& p) {
         p.echoes = {{0.8, -1}, {2, -2}};
       }},
      {"44101 Hz", [](RecordingPlan& p) { p.rate = 44101; }},
      {"48001 Hz", [](RecordingPlan& p) { p.rate = 48001; }},
      {"a sample that is no number every minute", [](RecordingPlan&) {}, 60},
  };
}

struct ConditionRun {
  RecordingPlan plan;
  std::vector<TrueSweep> truth;
  std::unique_ptr<AudioSource> source;
  std::unique_ptr<SoftwareBoard> board;
  std::vector<uint8_t> stream;
};

// Made on the main thread: FFTW plans only one at a time.
std::unique_ptr<ConditionRun> PrepareCondition(const Condition& condition,
                                               const RecordingPlan& base) {
  auto run = std::make_unique<ConditionRun>();
  run->plan = base;
  condition.apply(run->plan);
  run->truth = SweepsOf(run->plan);
  if (condition.nanEvery > 0) {
    run->source = std::make_unique<NanSamples>(run->plan, condition.nanEvery);
  } else {
    run->source = std::make_unique<SyntheticSource>(run->plan);
  }
  SoftwareBoardSetup setup;
  setup.pps = PpsChannel::Right;
  setup.startSecondOfDay = kStart;
  run->board = std::make_unique<SoftwareBoard>(*run->source, setup);
  run->stream.reserve(8'000'000);
  return run;
}

void HearCondition(ConditionRun& run) {
  while (run.board->Step(run.stream)) {
  }
}

// One row of the table: found share at +3 dB or more, the condition's own sweeps found,
// timing at +10 dB or more, detections where none was sent per hour, the period column.
bool ScoreCondition(const Condition& condition, const ConditionRun& run, double minutes,
                    const std::string& dir) {
  std::vector<std::string> rows;
  const auto lines = Replay(run.stream, dir, rows);
  const Score score = Compare(run.truth, lines, run.plan.scenario, 0);
  std::string own = "-";
  if (condition.concerned) {
    const std::vector<bool> concerned = condition.concerned(run.plan, run.truth);
    const auto found = LoggedAmong(run.truth, lines, concerned);
    own = std::to_string(found.first) + "/" + std::to_string(found.second);
  }
  int soundersNamed = 0, soundersTwice = 0;
  for (const auto& [sounder, n] : score.named) soundersNamed += n.second > 0 ? 1 : 0;
  for (const auto& [sounder, n] : score.loggedBySounder) soundersTwice += n >= 2 ? 1 : 0;
  const int missingRows = MissingRows(run.plan.scenario, score, rows);
  const bool named = missingRows == 0 && soundersNamed == soundersTwice;
  if (!named) {
    std::printf("  %d of the %d sounders logged twice or more named; statistics rows missing: %d\n",
                soundersNamed, soundersTwice, missingRows);
    for (const auto& [sounder, n] : score.loggedBySounder) {
      const auto named = score.named.find(sounder);
      if (n >= 2 && (named == score.named.end() || named->second.second == 0)) {
        std::printf("  sounder %zu (period %d) logged %d times, never named by its period\n",
                    sounder, run.plan.scenario.sounders[sounder].period, n);
      }
    }
  }
  const double rms = std::sqrt(score.sumSquares / std::max(1, score.timed));
  const double perHour = score.unsent * 60 / minutes;
  std::printf("  %-66s %6.2f %7s %6.2f %6.2f %5.1f %5s\n", condition.name,
              100.0 * score.logged / std::max(1, score.wanted), own.c_str(), rms * 1e6,
              score.worst * 1e6, perHour, named ? "yes" : "NO");
  return perHour <= 1 + 1e-9 && named;
}

bool RunConditions(const RecordingPlan& base, double minutes, const std::string& dir,
                   const std::string& only) {
  std::printf(
      "conditions (%.0f min each, from the base; found: %% at >= +3 dB; own: the condition's "
      "sweeps found; us: timing at >= +10 dB):\n",
      minutes);
  std::printf("  %-66s %6s %7s %6s %6s %5s %5s\n", "condition", "found", "own", "rms us", "worst",
              "unsent/h", "named");
  std::vector<Condition> conditions;
  for (const Condition& c : ReceiverConditions()) {
    if (only.empty() || std::string(c.name).find(only) != std::string::npos)
      conditions.push_back(c);
  }
  // The recordings are made and heard four at a time; the receiver replays them one by one.
  constexpr size_t kAtOnce = 4;
  bool ok = true;
  for (size_t first = 0; first < conditions.size(); first += kAtOnce) {
    std::vector<std::unique_ptr<ConditionRun>> runs;
    std::vector<std::future<void>> heard;
    for (size_t i = first; i < std::min(conditions.size(), first + kAtOnce); ++i) {
      runs.push_back(PrepareCondition(conditions[i], base));
      heard.push_back(std::async(std::launch::async, HearCondition, std::ref(*runs.back())));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
      heard[i].get();
      ok &= ScoreCondition(conditions[first + i], *runs[i], minutes, dir);
    }
  }
  return Check(ok, "every condition: <= 1 detection an hour unsent, each sounder named");
}

// PPS pulses as sound cards deliver them, one condition at a time from the base pulse (sharp,
// 0.8 of full scale, 100 ms, over a card's own -66 dBFS of noise), at four rates: the edges
// found against the true seconds, and the sweeps timed through the stream and the receiver.
struct PpsCondition {
  std::string name;
  PpsPlan pps;
};

PpsPlan BasePps() {
  PpsPlan pps;
  pps.noiseRms = 0.0005;
  return pps;
}

std::vector<PpsCondition> PpsConditions(int rate) {
  std::vector<PpsCondition> list;
  const auto add = [&list](std::string name, void (*change)(PpsPlan&)) {
    PpsPlan pps = BasePps();
    change(pps);
    list.push_back({std::move(name), pps});
  };
  const auto shaped = [&list](std::string name, PpsEdgeShape shape, double seconds) {
    PpsPlan pps = BasePps();
    pps.shape = shape;
    pps.edgeSeconds = seconds;
    list.push_back({std::move(name), pps});
  };
  add("base", [](PpsPlan&) {});
  shaped("linear rise 40 us", PpsEdgeShape::Linear, 40e-6);
  shaped("linear rise 100 us", PpsEdgeShape::Linear, 100e-6);
  shaped("linear rise 1 ms", PpsEdgeShape::Linear, 1e-3);
  shaped("RC 100 us", PpsEdgeShape::Rc, 100e-6);
  shaped("RC 1 ms", PpsEdgeShape::Rc, 1e-3);
  shaped("divider with capacitor, 300 us", PpsEdgeShape::Divider, 300e-6);
  add("0.02 of full scale", [](PpsPlan& p) {
    p.height = 0.02;
    p.noiseRms = 0.0001;
  });
  add("0.05 of full scale", [](PpsPlan& p) { p.height = 0.05; });
  add("noise 0.02 RMS", [](PpsPlan& p) { p.noiseRms = 0.02; });
  add("noise 0.05 RMS", [](PpsPlan& p) { p.noiseRms = 0.05; });
  add("50 Hz hum of 0.1", [](PpsPlan& p) { p.humAmplitude = 0.1; });
  add("AC coupled at 10 Hz", [](PpsPlan& p) { p.acCouplingHz = 10; });
  add("20 ms pulse, AC coupled", [](PpsPlan& p) {
    p.widthSeconds = 0.02;
    p.acCouplingHz = 10;
  });
  add("inverted", [](PpsPlan& p) { p.inverted = true; });
  // About 0.15 of the rate, as cards were measured: 44.1 kHz/7 kHz, 96/15, 192/30; 8 at 48.
  const double band = rate == 44100 ? 7000 : rate == 48000 ? 8000 : rate / 6400 * 1000;
  PpsPlan limited = BasePps();
  limited.bandLimitHz = band;
  list.push_back({"band limit " + std::to_string(static_cast<int>(band / 1000)) + " kHz", limited});
  if (rate == 192000) {
    limited.bandLimitHz = 20000;
    list.push_back({"a 20 kHz front end", limited});
  }
  return list;
}

struct EdgeScore {
  int sent = 0, found = 0, extra = 0;
  double sumSquares = 0, worst = 0;
};

// The PPS channel alone through the edge finder and the on-time choice.
EdgeScore ScoreEdges(const RecordingPlan& plan) {
  SyntheticPps pps(plan.pps, plan.rate, plan.seed);
  PpsEdgeFinder finder(plan.rate);
  OnTimeEdges onTime(plan.rate, PpsPolarity::Auto);
  const double cardRate = plan.rate * (1 + plan.ppm * 1e-6);
  const auto total = static_cast<int64_t>(plan.seconds * cardRate);
  std::vector<float> block(4096);
  std::vector<double> edges;
  for (int64_t done = 0; done < total;) {
    const auto n = static_cast<size_t>(std::min<int64_t>(4096, total - done));
    for (size_t i = 0; i < n; ++i) {
      block[i] = static_cast<float>(pps.Next(
          plan.startSecondOfDay + static_cast<double>(done + static_cast<int64_t>(i)) / cardRate));
    }
    done += static_cast<int64_t>(n);
    std::array<PpsStep, 8> steps{};
    const size_t found = finder.Scan(block.data(), 1, n, steps.data(), steps.size());
    for (size_t i = 0; i < found; ++i) {
      std::array<PpsStep, OnTimeEdges::kMostAtOnce> out{};
      const size_t count = onTime.Take(steps[i], out.data());
      for (size_t k = 0; k < count; ++k) edges.push_back(out[k].frame / cardRate);
    }
  }
  EdgeScore score;
  size_t next = 0;
  for (double second = 1; second < plan.seconds - 0.05; second += 1) {
    ++score.sent;
    while (next < edges.size() && edges[next] < second - 0.3) {
      ++score.extra;
      ++next;
    }
    if (next < edges.size() && std::abs(edges[next] - second) < 0.3) {
      const double error = edges[next++] - second;
      ++score.found;
      score.sumSquares += error * error;
      score.worst = std::max(score.worst, std::abs(error));
    }
  }
  score.extra += static_cast<int>(edges.size() - next);
  return score;
}

// The recording straight into the board (no file between), its stream through the receiver.
Score ScoreSweeps(const RecordingPlan& plan, const std::string& dir) {
  SyntheticSource source(plan);
  SoftwareBoardSetup setup;
  setup.pps = PpsChannel::Right;
  setup.startSecondOfDay = plan.startSecondOfDay;
  SoftwareBoard board(source, setup);
  std::vector<uint8_t> stream;
  while (board.Step(stream)) {
  }
  std::vector<std::string> rows;
  return Compare(SweepsOf(plan), Replay(stream, dir, rows), plan.scenario, 0);
}

bool RunPpsConditions(double minutes, const std::string& only, const std::string& dir) {
  std::printf("PPS conditions, %.0f min each, card %+.0f ppm, the base case's sounders:\n", minutes,
              kPpm);
  std::printf("  %-32s %6s  %9s %8s %8s  %9s %8s %8s  %s\n", "condition", "rate", "edges", "RMS us",
              "worst us", "logged %", "RMS us", "worst us", "goals");
  bool ok = true;
  for (const int rate : {44100, 48000, 96000, 192000}) {
    for (const PpsCondition& c : PpsConditions(rate)) {
      if (c.name.find(only) == std::string::npos) continue;
      RecordingPlan plan;
      plan.rate = rate;
      plan.startSecondOfDay = kStart;
      plan.seconds = minutes * 60;
      plan.ppm = kPpm;
      plan.snrSpread = 15;
      plan.seed = 7;
      plan.scenario = ThirtySounders();
      plan.pps = c.pps;
      const EdgeScore edges = ScoreEdges(plan);
      const Score sweeps = ScoreSweeps(plan, dir);
      const double edgeRms = std::sqrt(edges.sumSquares / std::max(1, edges.found));
      const double sweepRms = std::sqrt(sweeps.sumSquares / std::max(1, sweeps.timed));
      const bool met = edges.found == edges.sent && edges.extra == 0 &&
                       sweeps.logged >= 0.99 * sweeps.wanted && sweepRms <= 5e-6 &&
                       sweeps.worst <= 15e-6;
      ok &= met;
      char found[32];
      std::snprintf(found, sizeof found, "%d/%d%s", edges.found, edges.sent,
                    edges.extra > 0 ? "+" : "");
      std::printf("  %-32s %6d  %9s %8.2f %8.2f  %9.2f %8.2f %8.2f  %s\n", c.name.c_str(), rate,
                  found, edgeRms * 1e6, edges.worst * 1e6,
                  100.0 * sweeps.logged / std::max(1, sweeps.wanted), sweepRms * 1e6,
                  sweeps.worst * 1e6, met ? "met" : "MISSED");
      std::fflush(stdout);
    }
  }
  return ok;
}
}  // namespace
}  // namespace zelvoran::dsp

int main(int argc, char** argv) {
  using namespace zelvoran::dsp;
  double minutes = 60;
  double ppsMinutes = 5;
  std::string ppsOnly;  // the PPS conditions whose names hold this
  std::string keep, only;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--minutes") == 0) minutes = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--pps-minutes") == 0) ppsMinutes = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--pps-only") == 0) ppsOnly = argv[i + 1];
    if (std::strcmp(argv[i], "--keep") == 0) keep = argv[i + 1];
    if (std::strcmp(argv[i], "--only") == 0) only = argv[i + 1];
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const std::string dir = keep.empty() ? (std::filesystem::temp_directory_path() /
                                          ("zelvoran-dsp-bench-" + std::to_string(getpid())))
                                             .string()
                                       : keep;
  std::filesystem::create_directories(dir);

  RecordingPlan plan;
  plan.rate = 48000;
  plan.startSecondOfDay = kStart;
  plan.seconds = minutes * 60;
  plan.ppm = kPpm;
  plan.snrSpread = 15;
  plan.seed = 7;
  plan.scenario = ThirtySounders();
  if (!only.empty()) {
    const bool met = RunConditions(plan, minutes, dir, only);
    if (keep.empty()) std::filesystem::remove_all(dir);
    return met ? 0 : 1;
  }
  const std::string wav = dir + "/recording.wav";
  std::string error;
  auto begin = std::chrono::steady_clock::now();
  if (!WriteRecording(plan, wav, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }
  const auto truth = SweepsOf(plan);
  const double made =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf(
      "recording: %.0f min, 48000 Hz stereo, card %+.0f ppm, %zu sweeps, written in %.1f s\n",
      minutes, kPpm, truth.size(), made);

  const Run timed = RunBoard(wav, PpsChannel::Right);
  std::vector<std::string> rows;
  const auto lines = Replay(timed.stream, dir, rows);
  const Score score = Compare(truth, lines, plan.scenario, 0);
  const double speed = plan.seconds / timed.seconds;
  std::printf("with PPS: %zu log lines, %.2f s for the recording (%.0fx real time)\n", lines.size(),
              timed.seconds, speed);
  std::printf("  SNR bin   sent  logged\n");
  for (const auto& [bin, counts] : score.bySnr) {
    std::printf("  %+3d dB   %4d  %5d\n", bin, counts.first, counts.second);
  }
  const double rms = std::sqrt(score.sumSquares / std::max(1, score.timed));
  std::printf("  >= +3 dB: %d of %d logged (%.2f %%)\n", score.logged, score.wanted,
              100.0 * score.logged / std::max(1, score.wanted));
  std::printf("  >= +10 dB: %d timed, error %.2f us RMS, %.2f us worst\n", score.timed, rms * 1e6,
              score.worst * 1e6);
  std::printf("  logged where no sweep was sent: %d\n", score.unsent);
  // A sounder logged twice or more is named by its own period at least once, or by the
  // multiple of it that separates it from its last logged sweep (the sweeps between faded).
  int namedRight = 0, namedAll = 0, soundersNamed = 0, soundersTwice = 0;
  for (const auto& [sounder, n] : score.named) {
    namedAll += n.first;
    namedRight += n.second;
    soundersNamed += n.second > 0 ? 1 : 0;
  }
  for (const auto& [sounder, n] : score.loggedBySounder) soundersTwice += n >= 2 ? 1 : 0;
  const int missingRows = MissingRows(plan.scenario, score, rows);
  std::printf(
      "  period column: %d of %d lines with a period name their sounder's; %d of the %d "
      "sounders logged twice or more named; statistics rows missing: %d\n",
      namedRight, namedAll, soundersNamed, soundersTwice, missingRows);
  std::printf("  allocations in steady state: %ld over %ld blocks\n", timed.steadyAllocations,
              timed.steadyBlocks);

  const Run free = RunBoard(wav, PpsChannel::None);
  std::vector<std::string> freeRows;
  const auto freeLines = Replay(free.stream, dir, freeRows);
  const Score drift = Compare(truth, freeLines, plan.scenario, kPpm);
  std::printf(
      "without PPS: %d of %d logged, worst error %.1f ms, worst beyond %g ppm x elapsed + "
      "1 ms: %.3f ms\n",
      drift.logged, drift.wanted, drift.worstError * 1e3, kPpm, drift.worstDrift * 1e3);

  bool ok = true;
  std::printf("goals:\n");
  ok &= Check(score.logged >= 0.99 * score.wanted, ">= 99 % of sweeps at +3 dB or more logged");
  ok &= Check(rms <= 5e-6, "times of those at +10 dB or more within 5 us RMS");
  ok &= Check(score.worst <= 25e-6, "and within 25 us worst");
  ok &= Check(score.unsent <= minutes / 60 + 1e-9,
              "<= 1 logged detection per hour with no sweep sent");
  ok &= Check(missingRows == 0 && soundersNamed == soundersTwice,
              "period column and table name each sounder");
  ok &= Check(drift.worstDrift <= 0, "without PPS: times within the stated drift");
  ok &= Check(speed >= 1000, ">= 1000x real time on one core");
  ok &= Check(timed.steadyAllocations == 0, "no allocation per audio block in steady state");
  ok &= RunConditions(plan, minutes, dir, only);
  if (ppsMinutes > 0) {
    ok &= Check(RunPpsConditions(ppsMinutes, ppsOnly, dir),
                "every PPS condition: all edges, sweeps within 5 us RMS and 15 us worst");
  }
  if (keep.empty()) std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
