// The SDR's figures on a synthetic 40 m band: a 2.4 Msps ci16_le SigMF recording centred at
// 7.2 MHz with PPS clicks, carriers, impulsive noise and the sample clock 20 ppm fast, written
// once (with its truth) and then read back as the receiver would:
//   - sweeps found, of those that crossed the band at -10 dB or more in 3 kHz;
//   - chirp times at the dial against the truth's strongest mode, at 0 dB or more (and the same
//     with the mode's Doppler shift counted in: on a sweep it is a shift of delay, 0.1 Hz 1 us);
//   - detections where no sweep was sent, in the recording and in a band of noise alone;
//   - speed on one core (finder alone, and the whole board's path a live SDR runs), and the
//     resident memory through the run.
//   - the resident memory through a longer run of the band made in the process (no file).
//   - the clock the chirp times rest on (pps, device or host) and the PPS clicks it took.
//   sdr_bench [--minutes M] [--noise-minutes N] [--memory-minutes H] [--dir DIR] [--sounders K]
//     [--rate SPS]: the same band at another rate (the sweep finder's figures should not move)
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sdr/band_synth.h"
#include "sdr/band_truth.h"
#include "sdr/sdr_board.h"
#include "sdr/sigmf_reader.h"
#include "sdr/sigmf_writer.h"

namespace {

using namespace zelvoran::sdr;

constexpr double kDial = 7.15e6;
constexpr size_t kBlock = 1 << 16;

double CpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double ResidentMb() {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}

BandScenario Band(double minutes, int sounders, double rate) {
  BandScenario b = DefaultBandScenario();
  b.seconds = minutes * 60;
  b.sampleRate = rate;
  b.centreHz = 7.2e6;
  b.ppm = 20;
  b.format = SampleFormat::Ci16Le;
  AddRandomSounders(b, sounders);
  return b;
}

void Write(const BandScenario& b, const std::string& path) {
  std::string error;
  auto writer = SigmfWriter::Open(path, {b.format, b.sampleRate, "sdr_bench", "sdr_bench"}, error);
  if (!writer) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  BandSynth synth(b);
  IqBlock block;
  while (synth.Read(block, kBlock)) writer->Write(block, block.captureUtc);
  writer->Close();
}

struct Run {
  std::vector<BandSweep> found;
  double cpu = 0;
  double seconds = 0;
  std::vector<double> residentMb;  // every minute of input
  Timing timing = Timing::Host;
  uint64_t clicks = 0;
};

Run Find(IqSource& source) {
  Run run;
  SampleClock clock({source.SampleRate(), true, nullptr});
  BandSweepFinder finder({source.SampleRate(), 100e3, kDial},
                         [&run](const BandSweep& s) { run.found.push_back(s); });
  IqBlock block;
  const double start = CpuSeconds();
  uint64_t samples = 0;
  double nextMinute = 0;
  while (source.Read(block, kBlock)) {
    clock.Take(block);
    finder.Take(block, clock);
    samples += block.samples.size();
    if (static_cast<double>(samples) / source.SampleRate() >= nextMinute) {
      run.residentMb.push_back(ResidentMb());
      nextMinute += 60;
    }
  }
  run.cpu = CpuSeconds() - start;
  run.seconds = static_cast<double>(samples) / source.SampleRate();
  run.timing = clock.timing();
  run.clicks = clock.ClicksTaken();
  return run;
}

double BoardCpuPerSecond(const std::string& path) {
  std::string error;
  auto reader = SigmfReader::Open(path, error);
  SdrBoardSetup setup;
  setup.dialHz = kDial;
  setup.ppsInjected = true;
  SdrBoard board(*reader, setup);
  std::vector<uint8_t> bytes;
  const double start = CpuSeconds();
  while (board.Step(bytes)) bytes.clear();
  return (CpuSeconds() - start) / board.InputSeconds();
}

void Score(const BandScenario& b, const Run& run) {
  const double startOfDay = StartOfDay(b);
  const auto truth = SweepsOf(b, kDial);
  int weak = 0, weakFound = 0, timed = 0, wrongMode = 0;
  double sumSq = 0, worst = 0, shiftedSumSq = 0, shiftedWorst = 0;
  std::vector<bool> used(run.found.size(), false);
  for (const TruthSweep& t : truth) {
    if (!t.crosses || t.leaveS > run.seconds - 2 || t.strongest < 0) continue;
    const double atDial = t.zeroS + kDial / 100e3 + t.delayS;
    int match = -1;
    for (size_t i = 0; i < run.found.size(); ++i) {
      if (std::abs(run.found[i].atDialSeconds - atDial) < 0.03) match = static_cast<int>(i);
    }
    if (match >= 0) used[static_cast<size_t>(match)] = true;
    if (t.snrDb >= -10) {
      ++weak;
      weakFound += match >= 0;
      if (match < 0)
        std::printf("  missed: %s at %.1f s, %.1f dB\n", b.sounders[t.sounder].name.c_str(),
                    atDial - startOfDay, t.snrDb);
    }
    if (t.snrDb >= 0 && match >= 0) {
      const double found = run.found[static_cast<size_t>(match)].atDialSeconds;
      const double miss = (found - atDial) * 1e6;
      ++timed;
      sumSq += miss * miss;
      worst = std::max(worst, std::abs(miss));
      const double doppler =
          b.sounders[t.sounder].modes[static_cast<size_t>(t.strongest)].dopplerHz;
      const double shifted = (found - (atDial - doppler / 100e3)) * 1e6;
      shiftedSumSq += shifted * shifted;
      shiftedWorst = std::max(shiftedWorst, std::abs(shifted));
      if (std::abs(miss) > 10) {
        ++wrongMode;
        std::printf("  off by %.1f us: %s at %.1f s, %.1f dB\n", miss,
                    b.sounders[t.sounder].name.c_str(), atDial - startOfDay, t.snrDb);
      }
    }
  }
  int falses = 0;
  for (size_t i = 0; i < run.found.size(); ++i) {
    if (used[i]) continue;
    // A detection of a sweep that only partly crossed (at the start or the end) is not false.
    bool partial = false;
    for (const TruthSweep& t : truth) {
      partial |= std::abs(run.found[i].zeroSeconds - t.zeroS) < 0.05;
    }
    falses += !partial;
  }
  std::printf("| sweeps crossing at >= -10 dB found | %d of %d (%.1f %%) |\n", weakFound, weak,
              100.0 * weakFound / std::max(1, weak));
  std::printf("| chirp time at >= 0 dB, RMS | %.2f us (%d sweeps) |\n",
              std::sqrt(sumSq / std::max(1, timed)), timed);
  std::printf("| chirp time at >= 0 dB, worst | %.2f us (%d over 10 us) |\n", worst, wrongMode);
  std::printf(
      "| the same with the mode's Doppler shift as delay, RMS and worst | %.2f us, %.2f us |\n",
      std::sqrt(shiftedSumSq / std::max(1, timed)), shiftedWorst);
  std::printf("| detections where no sweep was sent | %d in %.0f s |\n", falses, run.seconds);
}

}  // namespace

int main(int argc, char** argv) {
  double minutes = 10, noiseMinutes = 20, memoryMinutes = 0;
  int sounders = 40;
  double rate = 2.4e6;
  std::string dir = "/tmp";
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--minutes") == 0) minutes = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--noise-minutes") == 0) noiseMinutes = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--memory-minutes") == 0) memoryMinutes = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--sounders") == 0) sounders = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--dir") == 0) dir = argv[i + 1];
    if (std::strcmp(argv[i], "--rate") == 0) rate = std::atof(argv[i + 1]);
  }
  const BandScenario band = Band(minutes, sounders, rate);
  const std::string path = dir + "/sdr_bench_band";
  const double writeStart = CpuSeconds();
  Write(band, path);
  std::printf("wrote %.0f minutes of %.3f Msps ci16_le in %.0f s of CPU\n", minutes, rate / 1e6,
              CpuSeconds() - writeStart);

  std::string error;
  auto reader = SigmfReader::Open(path, error);
  const Run run = Find(*reader);
  std::printf("| figure | measured |\n|---|---|\n");
  Score(band, run);
  std::printf("| timing | %s, %llu PPS clicks taken in %.0f s |\n", TimingName(run.timing),
              static_cast<unsigned long long>(run.clicks), run.seconds);
  std::printf("| speed, finder and clock on one core | %.1f x real time |\n",
              run.seconds / run.cpu);
  std::printf("| the whole board's path (what a live SDR runs) | %.1f %% of a core |\n",
              100 * BoardCpuPerSecond(path));
  std::printf("| resident memory, first and last minute | %.0f MB, %.0f MB |\n",
              run.residentMb.front(), run.residentMb.back());

  if (noiseMinutes > 0) {
    BandScenario noise = Band(noiseMinutes, 0, rate);
    noise.sounders.clear();
    BandSynth synth(noise);
    const Run quiet = Find(synth);
    std::printf(
        "| detections in %.0f minutes of carriers, impulses and clicks alone | %zu (%.1f per hour) "
        "|\n",
        noiseMinutes, quiet.found.size(),
        static_cast<double>(quiet.found.size()) * 60 / noiseMinutes);
  }
  ::unlink((path + ".sigmf-data").c_str());
  ::unlink((path + ".sigmf-meta").c_str());

  if (memoryMinutes > 0) {
    BandSynth synth(Band(memoryMinutes, sounders, rate));
    const Run longRun = Find(synth);
    std::printf("| resident memory over %.0f minutes of the band, every 10 | ", memoryMinutes);
    for (size_t m = 0; m < longRun.residentMb.size(); m += 10) {
      std::printf("%.0f ", longRun.residentMb[m]);
    }
    std::printf("MB (%zu sweeps) |\n", longRun.found.size());
  }
  return 0;
}
