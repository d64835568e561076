// Which input a name means, and the input's life: read, gone, silence, back.
#include "dsp/capture_device.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <vector>

#include "dsp/host_clock.h"
#include "dsp/portaudio_stream.h"
#include "dsp/server_source.h"

namespace zelvoran::dsp {
namespace {

constexpr double kStallSeconds = 3;
constexpr double kRetrySeconds = 2;
constexpr double kWaitSeconds = 2;  // one look at the stream; a stall is judged between
constexpr double kSilenceBlockSeconds = 0.1;

struct Candidate {
  std::string name;
  CaptureDevice::Kind kind;
};

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

std::vector<Candidate> AllInputs() {
  std::vector<Candidate> all;
  std::string ignored;  // PortAudio that does not start has no devices to offer
  for (std::string& name : PortAudioStream::InputNames(ignored)) {
    all.push_back({std::move(name), CaptureDevice::Kind::kPortAudio});
  }
  for (ServerSource& source : ListServerSources()) {
    all.push_back({std::move(source.name), CaptureDevice::Kind::kServer});
  }
  return all;
}

// "default" is PortAudio's; an exact name wins (a device before a server's source); else the
// one name that contains `name` in any case.
bool Resolve(const std::string& name, Candidate& chosen, std::string& error) {
  if (name == "default") {
    chosen = {name, CaptureDevice::Kind::kPortAudio};
    return true;
  }
  const std::vector<Candidate> all = AllInputs();
  for (const Candidate& c : all) {
    if (c.name == name) {
      chosen = c;
      return true;
    }
  }
  std::vector<Candidate> partial;
  for (const Candidate& c : all) {
    if (Lower(c.name).find(Lower(name)) != std::string::npos) partial.push_back(c);
  }
  if (partial.size() == 1) {
    chosen = partial.front();
    return true;
  }
  if (partial.empty()) {
    error = "no capture device is named \"" + name + "\" (zelvoran-dsp --device list shows them)";
  } else {
    error = "\"" + name + "\" fits several capture devices:";
    for (const Candidate& c : partial) error += " \"" + c.name + "\"";
  }
  return false;
}

std::string Shape(int rate, int channels) {
  return std::to_string(rate) + " Hz, " + std::to_string(channels) +
         (channels == 1 ? " channel" : " channels");
}

}  // namespace

std::unique_ptr<CaptureStream> CaptureDevice::OpenStream(Kind kind, const std::string& name,
                                                         std::string& error) {
  if (kind == Kind::kServer) return ServerStream::Open(name, error);
  return PortAudioStream::Open(name, error);
}

std::unique_ptr<CaptureDevice> CaptureDevice::Open(const std::string& name, std::string& error,
                                                   NoticeSink notice) {
  Candidate chosen;
  if (!Resolve(name, chosen, error)) return nullptr;
  auto stream = OpenStream(chosen.kind, chosen.name, error);
  if (!stream) return nullptr;
  return std::unique_ptr<CaptureDevice>(
      new CaptureDevice(std::move(stream), chosen.kind, chosen.name, std::move(notice)));
}

void CaptureDevice::List(std::ostream& out) {
  size_t listed = PortAudioStream::List(out);
  for (const ServerSource& s : ListServerSources()) {
    out << "  " << s.name << "  (sound server: " << s.description << ", " << s.channels
        << (s.channels == 1 ? " input, " : " inputs, ") << s.rate << " Hz)\n";
    ++listed;
  }
  if (listed == 0) out << "no capture devices\n";
}

CaptureDevice::CaptureDevice(std::unique_ptr<CaptureStream> stream, Kind kind,
                             std::string deviceName, NoticeSink notice)
    : kind_(kind),
      deviceName_(std::move(deviceName)),
      notice_(std::move(notice)),
      rate_(stream->SampleRate()),
      channels_(stream->Channels()),
      stream_(std::move(stream)),
      lastAudio_(MonotonicSeconds()) {}

CaptureDevice::~CaptureDevice() = default;

size_t CaptureDevice::Read(float* interleaved, size_t maxFrames, double& hostSeconds) {
  while (!stopped_.load()) {
    const size_t n = away_.load() ? ReadSilence(interleaved, maxFrames, hostSeconds)
                                  : ReadStream(interleaved, maxFrames, hostSeconds);
    if (n > 0) return n;
  }
  return 0;
}

size_t CaptureDevice::ReadStream(float* interleaved, size_t maxFrames, double& hostSeconds) {
  const size_t n = stream_->Read(interleaved, maxFrames, hostSeconds, kWaitSeconds);
  if (n > 0) {
    lastAudio_ = MonotonicSeconds();
    if (joining_) return Joined(interleaved, n, hostSeconds);
    nextFrame_ = hostSeconds + static_cast<double>(n) / rate_;
    return n;
  }
  std::string why = stream_->Failure();
  if (why.empty() && MonotonicSeconds() - lastAudio_ > kStallSeconds) why = "it sends no audio";
  if (!why.empty()) GoAway(why);
  return 0;
}

void CaptureDevice::GoAway(const std::string& why) {
  {
    const std::scoped_lock lock(mutex_);
    earlierOverruns_ += stream_->Overruns();
    stream_.reset();
  }
  away_.store(true);
  joining_ = false;
  nextTry_ = MonotonicSeconds() + kRetrySeconds;
  if (nextFrame_ == 0) nextFrame_ = RealtimeSeconds();  // it went before its first audio
  Tell("went away (" + why + "); it is opened again every 2 s");
}

// Silence up to the present, in blocks; once the device is open again, up to the moment it
// opened, and then its audio.
size_t CaptureDevice::ReadSilence(float* interleaved, size_t maxFrames, double& hostSeconds) {
  if (stream_ == nullptr && MonotonicSeconds() >= nextTry_) Reopen();
  const bool back = stream_ != nullptr;
  const double owed = (back ? backAt_ : RealtimeSeconds()) - nextFrame_;
  const auto frames = static_cast<size_t>(std::max(0.0, std::floor(owed * rate_)));
  if (back && frames == 0) {
    away_.store(false);
    joining_ = true;
    lastAudio_ = MonotonicSeconds();
    return 0;
  }
  if (!back && owed < kSilenceBlockSeconds) {
    WaitFor(std::min(kSilenceBlockSeconds - owed, std::max(0.0, nextTry_ - MonotonicSeconds())));
    return 0;
  }
  const size_t n = std::min(frames, maxFrames);
  std::fill_n(interleaved, n * static_cast<size_t>(channels_), 0.f);
  hostSeconds = nextFrame_;
  nextFrame_ += static_cast<double>(n) / rate_;
  return n;
}

void CaptureDevice::Reopen() {
  nextTry_ = MonotonicSeconds() + kRetrySeconds;
  std::string error;
  std::unique_ptr<CaptureStream> stream = OpenStream(kind_, deviceName_, error);
  if (!stream) return;
  if (stream->SampleRate() != rate_ || stream->Channels() != channels_) {
    if (!mismatchTold_) {
      Tell("came back at " + Shape(stream->SampleRate(), stream->Channels()) +
           "; it is waited for at " + Shape(rate_, channels_));
    }
    mismatchTold_ = true;
    return;
  }
  {
    const std::scoped_lock lock(mutex_);
    stream_ = std::move(stream);
  }
  backAt_ = RealtimeSeconds();
  mismatchTold_ = false;
  Tell("is back");
}

// The device's first audio after its return: what it sampled while the silence was still
// being handed out is dropped, so that frames and the clock stay in step.
size_t CaptureDevice::Joined(float* interleaved, size_t frames, double& hostSeconds) {
  const double overlap = nextFrame_ - hostSeconds;
  const auto skip =
      std::min(frames, static_cast<size_t>(std::max(0.0, std::round(overlap * rate_))));
  joining_ = skip == frames;  // the next block may overlap too
  const size_t channels = static_cast<size_t>(channels_);
  if (joining_) return 0;
  std::copy(interleaved + skip * channels, interleaved + frames * channels, interleaved);
  hostSeconds += static_cast<double>(skip) / rate_;
  nextFrame_ = hostSeconds + static_cast<double>(frames - skip) / rate_;
  return frames - skip;
}

void CaptureDevice::WaitFor(double seconds) {
  std::unique_lock lock(mutex_);
  stopping_.wait_for(lock, std::chrono::duration<double>(seconds),
                     [this] { return stopped_.load(); });
}

void CaptureDevice::Stop() {
  stopped_.store(true);
  {
    const std::scoped_lock lock(mutex_);
    if (stream_ != nullptr) stream_->Wake();
  }
  stopping_.notify_all();
}

uint64_t CaptureDevice::Overruns() const {
  const std::scoped_lock lock(mutex_);
  return earlierOverruns_ + (stream_ != nullptr ? stream_->Overruns() : 0);
}

void CaptureDevice::Tell(const std::string& text) const {
  if (notice_) notice_("sound input \"" + deviceName_ + "\" " + text);
}

}  // namespace zelvoran::dsp
