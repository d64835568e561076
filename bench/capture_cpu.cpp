// capture_cpu DEVICE [SECONDS]: captures from a sound card through the live source, as the
// software board does, and prints the CPU time the steady state takes (after a few seconds
// in which the sound system starts up). The target is under 1 % of one core.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dsp/capture_device.h"
#include "dsp/host_clock.h"

namespace {

constexpr double kWarmUpSeconds = 4;

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: capture_cpu DEVICE [SECONDS]\n");
    return 2;
  }
  const double seconds = argc > 2 ? std::atof(argv[2]) : 20;
  std::string error;
  auto device = zelvoran::dsp::CaptureDevice::Open(argv[1], error);
  if (!device) {
    std::fprintf(stderr, "capture_cpu: %s\n", error.c_str());
    return 2;
  }
  std::vector<float> block(static_cast<size_t>(device->Channels()) * 4096);
  uint64_t frames = 0;
  auto captureFor = [&](double s) {
    const double until = zelvoran::dsp::RealtimeSeconds() + s;
    while (zelvoran::dsp::RealtimeSeconds() < until) {
      double host = 0;
      const size_t n = device->Read(block.data(), 4096, host);
      if (n == 0) return false;
      frames += n;
    }
    return true;
  };
  bool ok = captureFor(kWarmUpSeconds);
  frames = 0;
  const double cpu0 = CpuSeconds();
  const double wall0 = zelvoran::dsp::RealtimeSeconds();
  ok = ok && captureFor(seconds);
  if (!ok) return 1;
  const double wall = zelvoran::dsp::RealtimeSeconds() - wall0;
  const double cpu = CpuSeconds() - cpu0;
  std::printf("%s: %d Hz, %d channels, %.1f s wall, %.1f s of audio, %llu overruns\n",
              device->DeviceName().c_str(), device->SampleRate(), device->Channels(), wall,
              static_cast<double>(frames) / device->SampleRate(),
              static_cast<unsigned long long>(device->Overruns()));
  std::printf("CPU %.3f s = %.3f %% of one core\n", cpu, 100 * cpu / wall);
  return 0;
}
