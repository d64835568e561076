// PortAudio capture. Times: PortAudio gives the ADC time of a block's first frame on the
// stream's own clock; its distance from the callback's "now" moves it to CLOCK_REALTIME.
#include "dsp/capture_device.h"

#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <vector>

#include "dsp/host_clock.h"

namespace zelvoran::dsp {
namespace {

constexpr int kRingSeconds = 4;
constexpr size_t kRingBlocks = 4096;
constexpr double kStallSeconds = 3;
// Blocks of 40 ms, taken from a buffer of 200 ms: few wake-ups, so little CPU, and no
// effect on timing, which comes from the ADC times of the blocks.
constexpr double kLatencySeconds = 0.2;
constexpr double kBlockSeconds = 0.04;
constexpr double kCommonRates[] = {48000, 44100, 96000, 32000, 22050, 16000, 88200, 192000};

// PortAudio counts its users: every Open and List pairs an initialise with a terminate.
// While it looks for devices, ALSA and JACK write their complaints about devices this
// computer does not have to standard error; they would bury the program's own messages.
class PortAudioUse {
 public:
  PortAudioUse() {
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    error_ = Pa_Initialize();
    if (saved >= 0 && null >= 0) ::dup2(saved, STDERR_FILENO);
    if (null >= 0) ::close(null);
    if (saved >= 0) ::close(saved);
  }
  ~PortAudioUse() {
    if (error_ == paNoError && !kept_) Pa_Terminate();
  }
  PortAudioUse(const PortAudioUse&) = delete;
  PortAudioUse& operator=(const PortAudioUse&) = delete;
  PaError error() const { return error_; }
  // The stream now holds PortAudio; its owner terminates it.
  void Keep() { kept_ = true; }

 private:
  PaError error_ = paNotInitialized;
  bool kept_ = false;
};

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::vector<PaDeviceIndex> InputDevices() {
  std::vector<PaDeviceIndex> found;
  for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info != nullptr && info->maxInputChannels > 0) found.push_back(i);
  }
  return found;
}

// An exact name wins; else the one name that contains `name` in any case.
PaDeviceIndex FindDevice(const std::string& name, std::string& error) {
  if (name == "default") {
    const PaDeviceIndex d = Pa_GetDefaultInputDevice();
    if (d == paNoDevice) error = "there is no default capture device";
    return d;
  }
  const std::vector<PaDeviceIndex> inputs = InputDevices();
  for (PaDeviceIndex i : inputs) {
    if (name == Pa_GetDeviceInfo(i)->name) return i;
  }
  std::vector<PaDeviceIndex> partial;
  for (PaDeviceIndex i : inputs) {
    if (Lower(Pa_GetDeviceInfo(i)->name).find(Lower(name)) != std::string::npos) {
      partial.push_back(i);
    }
  }
  if (partial.size() == 1) return partial.front();
  if (partial.empty()) {
    error = "no capture device is named \"" + name + "\" (zelvoran-dsp --device list shows them)";
  } else {
    error = "\"" + name + "\" fits several capture devices:";
    for (PaDeviceIndex i : partial) error += std::string(" \"") + Pa_GetDeviceInfo(i)->name + "\"";
  }
  return paNoDevice;
}

double ChooseRate(const PaStreamParameters& input, double deviceDefault) {
  for (double rate : kCommonRates) {
    if (Pa_IsFormatSupported(&input, nullptr, rate) == paFormatIsSupported) return rate;
  }
  return deviceDefault;
}

}  // namespace

struct CaptureCallback {
  static int OnInput(const void* input, void*, unsigned long frames,
                     const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags,
                     void* self) {
    auto* device = static_cast<CaptureDevice*>(self);
    // How long ago the first frame was sampled; some host APIs give no ADC time.
    double ago = time->currentTime - time->inputBufferAdcTime;
    if (!(ago >= 0 && ago < 1)) ago = static_cast<double>(frames) / device->rate_;
    device->Arrived(static_cast<const float*>(input), frames, ago, (flags & paInputOverflow) != 0);
    return paContinue;
  }
};

void CaptureDevice::List(std::ostream& out) {
  PortAudioUse pa;
  if (pa.error() != paNoError) {
    out << "PortAudio does not start: " << Pa_GetErrorText(pa.error()) << "\n";
    return;
  }
  const PaDeviceIndex defaultInput = Pa_GetDefaultInputDevice();
  const std::vector<PaDeviceIndex> inputs = InputDevices();
  if (inputs.empty()) out << "no capture devices\n";
  for (PaDeviceIndex i : inputs) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    out << (i == defaultInput ? "* " : "  ") << info->name << "  ("
        << Pa_GetHostApiInfo(info->hostApi)->name << ", " << info->maxInputChannels
        << (info->maxInputChannels == 1 ? " input, " : " inputs, ")
        << static_cast<long>(info->defaultSampleRate) << " Hz)\n";
  }
}

std::unique_ptr<CaptureDevice> CaptureDevice::Open(const std::string& name, std::string& error) {
  PortAudioUse pa;
  if (pa.error() != paNoError) {
    error = std::string("PortAudio does not start: ") + Pa_GetErrorText(pa.error());
    return nullptr;
  }
  const PaDeviceIndex index = FindDevice(name, error);
  if (index == paNoDevice) return nullptr;
  const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
  PaStreamParameters input{};
  input.device = index;
  input.channelCount = std::min(info->maxInputChannels, 2);
  input.sampleFormat = paFloat32;
  input.suggestedLatency = std::max(info->defaultHighInputLatency, kLatencySeconds);
  const double rate = ChooseRate(input, info->defaultSampleRate);

  std::unique_ptr<CaptureDevice> device(
      new CaptureDevice(static_cast<int>(rate), input.channelCount, info->name));
  PaStream* stream = nullptr;
  PaError e = Pa_OpenStream(&stream, &input, nullptr, rate,
                            static_cast<unsigned long>(rate * kBlockSeconds),
                            paClipOff | paDitherOff, &CaptureCallback::OnInput, device.get());
  if (e == paNoError) {
    device->stream_ = stream;
    pa.Keep();  // from here the device closes the stream and terminates PortAudio
    e = Pa_StartStream(stream);
  }
  if (e != paNoError) {
    error =
        std::string("capture device \"") + info->name + "\" does not start: " + Pa_GetErrorText(e);
    return nullptr;
  }
  return device;
}

CaptureDevice::CaptureDevice(int rate, int channels, std::string deviceName)
    : rate_(rate),
      channels_(channels),
      deviceName_(std::move(deviceName)),
      ring_(static_cast<size_t>(rate) * kRingSeconds, channels, kRingBlocks) {
  sem_init(&arrived_, 0, 0);
}

CaptureDevice::~CaptureDevice() {
  if (stream_ != nullptr) {
    Pa_AbortStream(stream_);
    Pa_CloseStream(stream_);
    Pa_Terminate();
  }
  sem_destroy(&arrived_);
}

void CaptureDevice::Arrived(const float* input, size_t frames, double sampledSecondsAgo,
                            bool overflow) {
  if (overflow) overruns_.fetch_add(1);
  if (input != nullptr) ring_.Push(input, frames, RealtimeSeconds() - sampledSecondsAgo);
  sem_post(&arrived_);
}

size_t CaptureDevice::Read(float* interleaved, size_t maxFrames, double& hostSeconds) {
  double quietSince = -1;
  for (;;) {
    if (stopped_.load()) return 0;
    const size_t n = ring_.Pop(interleaved, maxFrames, hostSeconds, rate_);
    if (n > 0) return n;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const double seconds =
        static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    if (quietSince < 0) quietSince = seconds;
    if (seconds - quietSince > kStallSeconds) {
      problem_ = "capture device \"" + deviceName_ + "\" sends no audio";
      return 0;
    }
    timespec until = now;
    until.tv_nsec += 200 * 1000 * 1000;
    if (until.tv_nsec >= 1000 * 1000 * 1000) {
      until.tv_nsec -= 1000 * 1000 * 1000;
      ++until.tv_sec;
    }
    while (sem_clockwait(&arrived_, CLOCK_MONOTONIC, &until) != 0 && errno == EINTR) {
    }
  }
}

void CaptureDevice::Stop() {
  stopped_.store(true);
  sem_post(&arrived_);
}

uint64_t CaptureDevice::DroppedFrames() const {
  return ring_.DroppedFrames();
}

}  // namespace zelvoran::dsp
