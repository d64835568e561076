// zelvoran-replay's run over a 24-hour capture of the board stand-in's default scenario, on
// one core: bytes per second and how many times faster than the stream arrives.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/replay.h"
#include "board/dsp_program.h"

namespace zelvoran {
namespace {

constexpr int kWaterfallsInBench = 8;

// Written once per run of the benchmark, beside the system's temporary files.
const std::string& DayCapture() {
  static const std::string path = [] {
    const std::string file =
        (std::filesystem::temp_directory_path() / "zelvoran-bench-day.bin").string();
    board::BoardSetup setup;
    board::DspProgram board(setup);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    std::vector<uint8_t> line;
    for (int s = 0; s < 86400; ++s) {
      line.clear();
      for (int ms = 0; ms < 1000; ++ms) board.RunMillisecond(line);
      std::fwrite(line.data(), 1, line.size(), out);
    }
    std::fclose(out);
    return file;
  }();
  return path;
}

void ReplayDay(benchmark::State& state, const ReplayOptions& options) {
  const auto bytes = static_cast<int64_t>(std::filesystem::file_size(options.stream));
  std::FILE* sink = std::fopen("/dev/null", "w");
  for (auto _ : state) {
    if (RunReplay(options, sink, stderr) != 0) state.SkipWithError("replay failed");
  }
  std::fclose(sink);
  state.SetBytesProcessed(state.iterations() * bytes);
  state.counters["times_real_time"] = benchmark::Counter(
      86400.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
ReplayOptions DayOptions() {
  ReplayOptions options;
  options.stream = DayCapture();
  options.frequency = "7150";
  return options;
}

void BM_ReplayDay(benchmark::State& state) {
  ReplayDay(state, DayOptions());
}
BENCHMARK(BM_ReplayDay)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// All eight waterfalls active, on the sounders and between them, pictures saved at the end.
void BM_ReplayDayEightWaterfalls(benchmark::State& state) {
  ReplayOptions options = DayOptions();
  const char* chirps[kWaterfallsInBench][2] = {
      {"0", "12.357"},  {"1", "101.509"}, {"0", "177.796"}, {"6", "1234.583"},
      {"3", "250.271"}, {"5", "333.005"}, {"0", "100"},     {"1", "200"}};
  for (int i = 0; i < kWaterfallsInBench; ++i) {
    options.waterfalls.push_back(
        {i, chirps[i][0][0] - '0', chirps[i][1],
         (std::filesystem::temp_directory_path() / ("zelvoran-bench-" + std::to_string(i) + ".bmp"))
             .string()});
  }
  ReplayDay(state, options);
}
BENCHMARK(BM_ReplayDayEightWaterfalls)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
}  // namespace zelvoran

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");  // the pictures' fonts need a GUI application
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
