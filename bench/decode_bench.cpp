// Decoding plus time base over a synthetic 24-hour stream of the board stand-in, on one core.
// Reports bytes per second and the heap allocations made while decoding (there must be none).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "app/receiver.h"
#include "board/dsp_program.h"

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

namespace zelvoran {
namespace {

class SilentView : public ReceiverView {
 public:
  void SetTimeText(const std::string&) override {}
  void SetLevelText(const std::string&) override {}
  void SetPpsLevelText(const std::string&) override {}
  void SetPpsTimingText(const std::string&) override {}
  void LogLineAdded(const std::string&) override {}
  void SetLogCaption(const std::string&) override {}
  void LogFileFailed(const std::string&) override {}
  void SetStatCaption(const std::string&) override {}
  void StatCellsChanged() override {}
  bool CalibrationShowing() const override { return false; }
  void ShowDetectedTime(long double) override {}
  void WaterfallPictureChanged(int) override {}
  void WaterfallNextLabel(int, const std::string&) override {}
};

class StillPump : public MessagePump {
 public:
  void ProcessMessages() override {}
  bool Terminated() const override { return false; }
};

const std::vector<uint8_t>& DayOfStream() {
  static const std::vector<uint8_t> stream = [] {
    board::BoardSetup setup;
    setup.startMs = 0;
    board::DspProgram board(setup);
    std::vector<uint8_t> line;
    line.reserve(90'000'000);
    for (int ms = 0; ms < 86'400'000; ++ms) board.RunMillisecond(line);
    return line;
  }();
  return stream;
}

void BM_DecodeAndTimeBase(benchmark::State& state) {
  const std::vector<uint8_t>& stream = DayOfStream();
  SerialPorts ports(nullptr);
  StillPump pump;
  SilentView view;
  Receiver receiver(ports, pump, view);
  receiver.ResetDecoder();
  receiver.state().UsbFrequency = 71500;
  long allocations = 0;
  int64_t timeSum = 0;
  for (auto _ : state) {
    const long before = g_allocations.load();
    // In the receiver's own read size, as the port hands the stream over.
    for (size_t at = 0; at < stream.size(); at += 256) {
      const size_t n = std::min<size_t>(256, stream.size() - at);
      receiver.Decode(stream.data() + at, n);
      timeSum += receiver.lastTimeMs();
    }
    allocations += g_allocations.load() - before;
  }
  benchmark::DoNotOptimize(timeSum);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(stream.size()));
  state.counters["stream_MB"] = static_cast<double>(stream.size()) / 1e6;
  // The texts of the once-a-second messages allocate; a raw sample must not.
  const double perDay = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["allocs_per_day"] = perDay;
  state.counters["allocs_per_message_second"] = perDay / 86400;
}
BENCHMARK(BM_DecodeAndTimeBase)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace zelvoran

BENCHMARK_MAIN();
