// PortAudio capture. Times: PortAudio gives the ADC time of a block's first frame on the
// stream's own clock; its distance from the callback's "now" moves it to CLOCK_REALTIME. A host
// API without ADC times is timed by the blocks' earliest arrivals.
#include "dsp/portaudio_stream.h"

#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "dsp/host_clock.h"

namespace zelvoran::dsp {
namespace {

constexpr int kRingSeconds = 4;
constexpr size_t kRingBlocks = 4096;
// Blocks of about 85 ms, from a buffer four times that: few wake-ups, so little CPU, and no
// effect on timing, which comes from the ADC times of the blocks.
constexpr double kBlockSeconds = 0.085;
constexpr double kLatencySeconds = 4 * kBlockSeconds;
constexpr double kCommonRates[] = {48000, 44100, 96000, 32000, 22050, 16000, 88200, 192000};

// PortAudio counts its users: every use pairs an initialise with a terminate. While it
// looks for devices, ALSA and JACK write their complaints about devices this computer does
// not have to standard error; they would bury the program's own messages.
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
  std::string Why() const {
    return std::string("PortAudio does not start: ") + Pa_GetErrorText(error_);
  }
  // The stream now holds PortAudio; its owner terminates it.
  void Keep() { kept_ = true; }

 private:
  PaError error_ = paNotInitialized;
  bool kept_ = false;
};

std::vector<PaDeviceIndex> InputDevices() {
  std::vector<PaDeviceIndex> found;
  for (PaDeviceIndex i = 0; i < Pa_GetDeviceCount(); ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info != nullptr && info->maxInputChannels > 0) found.push_back(i);
  }
  return found;
}

PaDeviceIndex FindDevice(const std::string& name) {
  if (name == "default") return Pa_GetDefaultInputDevice();
  for (PaDeviceIndex i : InputDevices()) {
    if (name == Pa_GetDeviceInfo(i)->name) return i;
  }
  return paNoDevice;
}

double ChooseRate(const PaStreamParameters& input, double deviceDefault) {
  for (double rate : kCommonRates) {
    if (Pa_IsFormatSupported(&input, nullptr, rate) == paFormatIsSupported) return rate;
  }
  return deviceDefault;
}

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

struct PortAudioCallback {
  static int OnInput(const void* input, void*, unsigned long frames,
                     const PaStreamCallbackTimeInfo* time, PaStreamCallbackFlags flags,
                     void* self) {
    auto* stream = static_cast<PortAudioStream*>(self);
    // How long ago the first frame was sampled; NaN where the host API gives no ADC time.
    double ago = time->currentTime - time->inputBufferAdcTime;
    if (!(ago >= 0 && ago < 1)) ago = std::nan("");
    stream->Arrived(static_cast<const float*>(input), frames, ago, (flags & paInputOverflow) != 0);
    return paContinue;
  }
  static void OnFinished(void* self) { static_cast<PortAudioStream*>(self)->Finished(); }
};

std::vector<std::string> PortAudioStream::InputNames(std::string& error) {
  PortAudioUse pa;
  if (pa.error() != paNoError) {
    error = pa.Why();
    return {};
  }
  std::vector<std::string> names;
  for (PaDeviceIndex i : InputDevices()) names.emplace_back(Pa_GetDeviceInfo(i)->name);
  return names;
}

size_t PortAudioStream::List(std::ostream& out) {
  PortAudioUse pa;
  if (pa.error() != paNoError) {
    out << pa.Why() << "\n";
    return 0;
  }
  const PaDeviceIndex defaultInput = Pa_GetDefaultInputDevice();
  const std::vector<PaDeviceIndex> inputs = InputDevices();
  for (PaDeviceIndex i : inputs) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    out << (i == defaultInput ? "* " : "  ") << info->name << "  ("
        << Pa_GetHostApiInfo(info->hostApi)->name << ", " << info->maxInputChannels
        << (info->maxInputChannels == 1 ? " input, " : " inputs, ")
        << static_cast<long>(std::lround(info->defaultSampleRate)) << " Hz)\n";
  }
  return inputs.size();
}

std::unique_ptr<PortAudioStream> PortAudioStream::Open(const std::string& name,
                                                       std::string& error) {
  PortAudioUse pa;
  if (pa.error() != paNoError) {
    error = pa.Why();
    return nullptr;
  }
  const PaDeviceIndex index = FindDevice(name);
  if (index == paNoDevice) {
    error = name == "default" ? "there is no default capture device"
                              : "capture device \"" + name + "\" is not there";
    return nullptr;
  }
  const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
  PaStreamParameters input{};
  input.device = index;
  input.channelCount = std::min(info->maxInputChannels, 2);
  input.sampleFormat = paFloat32;
  input.suggestedLatency = std::max(info->defaultHighInputLatency, kLatencySeconds);
  const double rate = ChooseRate(input, info->defaultSampleRate);

  std::unique_ptr<PortAudioStream> stream(
      new PortAudioStream(static_cast<int>(std::lround(rate)), input.channelCount));
  PaStream* pa_stream = nullptr;
  PaError e = Pa_OpenStream(&pa_stream, &input, nullptr, rate,
                            static_cast<unsigned long>(std::lround(rate * kBlockSeconds)),
                            paClipOff | paDitherOff, &PortAudioCallback::OnInput, stream.get());
  if (e == paNoError) {
    stream->stream_ = pa_stream;
    pa.Keep();  // from here the stream closes itself and terminates PortAudio
    e = Pa_SetStreamFinishedCallback(pa_stream, &PortAudioCallback::OnFinished);
  }
  if (e == paNoError) e = Pa_StartStream(pa_stream);
  if (e != paNoError) {
    error =
        std::string("capture device \"") + info->name + "\" does not start: " + Pa_GetErrorText(e);
    return nullptr;
  }
  return stream;
}

PortAudioStream::PortAudioStream(int rate, int channels)
    : rate_(rate),
      channels_(channels),
      ring_(static_cast<size_t>(rate) * kRingSeconds, channels, kRingBlocks),
      arrivals_(rate) {
  sem_init(&arrived_, 0, 0);
}

PortAudioStream::~PortAudioStream() {
  if (stream_ != nullptr) {
    Pa_AbortStream(stream_);
    Pa_CloseStream(stream_);
    Pa_Terminate();
  }
  sem_destroy(&arrived_);
}

void PortAudioStream::Arrived(const float* input, size_t frames, double sampledSecondsAgo,
                              bool overflow) {
  const double now = RealtimeSeconds();
  if (overflow) arrivals_.Lost();
  const double sampled = arrivals_.Block(frames, now);
  const double first = std::isnan(sampledSecondsAgo) ? sampled : now - sampledSecondsAgo;
  const bool kept = input == nullptr || ring_.Push(input, frames, first);
  if (overflow || !kept) overruns_.fetch_add(1);
  sem_post(&arrived_);
}

void PortAudioStream::Finished() {
  finished_.store(true);
  sem_post(&arrived_);
}

size_t PortAudioStream::Read(float* interleaved, size_t maxFrames, double& hostSeconds,
                             double waitSeconds) {
  const double until = MonotonicSeconds() + waitSeconds;
  for (;;) {
    const size_t n = ring_.Pop(interleaved, maxFrames, hostSeconds, rate_);
    if (n > 0) return n;
    if (finished_.load() || woken_.exchange(false)) return 0;
    const double left = until - MonotonicSeconds();
    if (left <= 0) return 0;
    const auto nanoseconds = static_cast<long long>(std::llround(left * 1e9));
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += static_cast<time_t>(nanoseconds / 1000000000);
    deadline.tv_nsec += static_cast<long>(nanoseconds % 1000000000);
    if (deadline.tv_nsec >= 1000000000) {
      deadline.tv_nsec -= 1000000000;
      ++deadline.tv_sec;
    }
    sem_clockwait(&arrived_, CLOCK_MONOTONIC, &deadline);  // a block, a wake-up or time
  }
}

std::string PortAudioStream::Failure() const {
  return finished_.load() ? "its stream stopped" : std::string();
}

void PortAudioStream::Wake() {
  woken_.store(true);
  sem_post(&arrived_);
}

}  // namespace zelvoran::dsp
