// zelvoran-replay's run over a 24-hour capture of the board stand-in's default scenario, on
// one core: bytes per second and how many times faster than the stream arrives.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "app/replay.h"
#include "board/dsp_program.h"

namespace zelvoran {
namespace {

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

void BM_ReplayDay(benchmark::State& state) {
  ReplayOptions options;
  options.stream = DayCapture();
  options.frequency = "7150";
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
BENCHMARK(BM_ReplayDay)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
}  // namespace zelvoran

BENCHMARK_MAIN();
