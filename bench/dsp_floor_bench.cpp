// zelvoran-dsp against its floor, in one run: for a 48 kHz WAV, a 192 kHz WAV and a 48 kHz
// FLAC (an hour each of the benchmark band, PPS on the right), the processor time of
// libsndfile's read of the file alone (as floats; as 16-bit samples beside it), of the matched
// filter's transforms alone (its lengths and plans, as many as the file needs), of a baseline build
// of zelvoran-dsp (--baseline, e.g. the one before a change) and of this build's, each as a ratio
// to the floor (read + transforms). Medians of --repeats runs taken in turn, so that a loaded
// machine weighs on all alike; the streams of the two builds are compared byte for byte. Exits 1
// when this build is over 1.2 x its floor.
//   dsp_floor_bench [--minutes N] [--repeats N] [--baseline PROGRAM] [--program PROGRAM]
//     [--keep DIR]   (recordings already in DIR are used again)
#include <fftw3.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "dsp/chirp_correlator.h"
#include "dsp/synthetic_recording.h"
#include "thirty_sounders.h"

namespace zelvoran::dsp {
namespace {

constexpr double kGoal = 1.2;

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Recording {
  std::string label;
  std::string path;
  int rate;
};

// libsndfile's read of the file in the board's blocks of 4096 frames: as floats (the floor),
// or as 16-bit samples, its cheapest read (a copy), shown beside it for what the board's own
// scaling of 16-bit recordings leaves over that.
double ReadSeconds(const Recording& r, bool asShorts, int64_t& frames) {
  const double begin = ThreadSeconds();
  SF_INFO info{};
  SNDFILE* file = sf_open(r.path.c_str(), SFM_READ, &info);
  if (file == nullptr) {
    std::fprintf(stderr, "cannot read %s: %s\n", r.path.c_str(), sf_strerror(nullptr));
    std::exit(2);
  }
  std::vector<float> floats(4096 * static_cast<size_t>(info.channels));
  std::vector<short> shorts(floats.size());
  frames = 0;
  for (;;) {
    const sf_count_t n = asShorts ? sf_readf_short(file, shorts.data(), 4096)
                                  : sf_readf_float(file, floats.data(), 4096);
    if (n <= 0) break;
    frames += n;
  }
  sf_close(file);
  return ThreadSeconds() - begin;
}

// The filter's two transforms, planned as it plans them (estimated), once per hop of the file.
double TransformSeconds(int rate, int64_t frames) {
  const ChirpCorrelator filter(rate);
  const auto n = static_cast<int>(filter.TransformFrames());
  const auto m = static_cast<int>(filter.TransformOutputs());
  float* input = fftwf_alloc_real(static_cast<size_t>(n));
  fftwf_complex* spectrum = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
  fftwf_complex* product = fftwf_alloc_complex(static_cast<size_t>(m));
  fftwf_complex* output = fftwf_alloc_complex(static_cast<size_t>(m));
  fftwf_plan forward = fftwf_plan_dft_r2c_1d(n, input, spectrum, FFTW_ESTIMATE);
  fftwf_plan inverse = fftwf_plan_dft_1d(m, product, output, FFTW_BACKWARD, FFTW_ESTIMATE);
  for (int i = 0; i < n; ++i) input[i] = static_cast<float>((i * 7919) % 2000) / 1000 - 1;
  for (int i = 0; i < m; ++i) product[i][0] = product[i][1] = 1e-3f * static_cast<float>(i % 13);
  const int64_t hops = frames / static_cast<int64_t>(filter.HopFrames());
  const double begin = ThreadSeconds();
  for (int64_t h = 0; h < hops; ++h) {
    fftwf_execute(forward);
    fftwf_execute(inverse);
  }
  const double seconds = ThreadSeconds() - begin;
  fftwf_destroy_plan(forward);
  fftwf_destroy_plan(inverse);
  fftwf_free(input);
  fftwf_free(spectrum);
  fftwf_free(product);
  fftwf_free(output);
  return seconds;
}

// The program's user and system time on the recording, its stream to `capture`.
double ProgramSeconds(const std::string& program, const Recording& r, const std::string& capture) {
  const pid_t pid = fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stderr);
    execl(program.c_str(), program.c_str(), "--input", r.path.c_str(), "--start", "12:00:00",
          "--capture", capture.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s failed on %s\n", program.c_str(), r.path.c_str());
    std::exit(2);
  }
  const auto seconds = [](const timeval& t) {
    return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec);
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::vector<char> Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Make(const Recording& r, double minutes) {
  if (std::filesystem::exists(r.path)) return;
  RecordingPlan plan;
  plan.rate = r.rate;
  plan.startSecondOfDay = 12 * 3600;
  plan.seconds = minutes * 60;
  plan.ppm = 37;
  plan.snrSpread = 15;
  plan.seed = 7;
  plan.scenario = ThirtySounders();
  std::string error;
  if (!WriteRecording(plan, r.path, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(2);
  }
}

}  // namespace
}  // namespace zelvoran::dsp

int main(int argc, char** argv) {
  using namespace zelvoran::dsp;
  double minutes = 60;
  int repeats = 3;
  std::string baseline, keep;
  std::string program =
      (std::filesystem::canonical("/proc/self/exe").parent_path() / "zelvoran-dsp").string();
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--minutes") == 0) minutes = std::atof(argv[i + 1]);
    if (std::strcmp(argv[i], "--repeats") == 0) repeats = std::max(1, std::atoi(argv[i + 1]));
    if (std::strcmp(argv[i], "--baseline") == 0) baseline = argv[i + 1];
    if (std::strcmp(argv[i], "--program") == 0) program = argv[i + 1];
    if (std::strcmp(argv[i], "--keep") == 0) keep = argv[i + 1];
  }
  const std::string dir = keep.empty() ? (std::filesystem::temp_directory_path() /
                                          ("zelvoran-floor-bench-" + std::to_string(getpid())))
                                             .string()
                                       : keep;
  std::filesystem::create_directories(dir);
  const std::string length = std::to_string(static_cast<int>(minutes)) + "min";
  const std::vector<Recording> recordings = {
      {"48 kHz WAV", dir + "/floor-48000-" + length + ".wav", 48000},
      {"192 kHz WAV", dir + "/floor-192000-" + length + ".wav", 192000},
      {"48 kHz FLAC", dir + "/floor-48000-" + length + ".flac", 48000},
  };
  for (const Recording& r : recordings) Make(r, minutes);

  std::printf(
      "processor seconds for %.0f min, medians of %d (floor: libsndfile's read + the filter's "
      "transforms):\n",
      minutes, repeats);
  std::printf("  %-12s %8s %8s %8s  %9s %7s  %9s %7s  %10s %7s  %-9s %s\n", "recording", "read",
              "FFTs", "floor", "baseline", "x floor", "this", "x floor", "i16 read", "x floor",
              "streams", "goal");
  bool met = true;
  for (const Recording& r : recordings) {
    std::vector<double> read, shorts, transforms, before, after;
    const std::string ours = dir + "/stream-this.bin";
    const std::string theirs = dir + "/stream-baseline.bin";
    for (int k = 0; k < repeats; ++k) {
      int64_t frames = 0;
      read.push_back(ReadSeconds(r, false, frames));
      shorts.push_back(ReadSeconds(r, true, frames));
      transforms.push_back(TransformSeconds(r.rate, frames));
      if (!baseline.empty()) before.push_back(ProgramSeconds(baseline, r, theirs));
      after.push_back(ProgramSeconds(program, r, ours));
    }
    const double floor = Median(read) + Median(transforms);
    const double now = Median(after) / floor;
    const bool ok = now <= kGoal;
    met &= ok;
    std::string streams = "-";
    if (!baseline.empty()) streams = Contents(ours) == Contents(theirs) ? "identical" : "differ";
    char was[48] = "-", wasRatio[16] = "-";
    if (!baseline.empty()) {
      std::snprintf(was, sizeof was, "%.3f", Median(before));
      std::snprintf(wasRatio, sizeof wasRatio, "%.2f", Median(before) / floor);
    }
    const double shortFloor = Median(shorts) + Median(transforms);
    std::printf("  %-12s %8.3f %8.3f %8.3f  %9s %7s  %9.3f %7.2f  %10.3f %7.2f  %-9s %s\n",
                r.label.c_str(), Median(read), Median(transforms), floor, was, wasRatio,
                Median(after), now, Median(shorts), Median(after) / shortFloor, streams.c_str(),
                ok ? "met" : "MISSED");
    std::fflush(stdout);
  }
  if (keep.empty()) std::filesystem::remove_all(dir);
  return met ? 0 : 1;
}
