// libpulse's own main loop, run by whoever reads: no thread of its own, one wake-up per
// fragment.
#include "dsp/server_source.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "dsp/host_clock.h"

namespace zelvoran::dsp {
namespace {

constexpr double kConnectSeconds = 5;
constexpr double kFragmentSeconds = 0.25;
constexpr const char* kClientName = "zelvoran";

double MonotonicSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace

// A main loop and a context connected to the server.
struct ServerConnection {
  ServerConnection()
      : loop(pa_mainloop_new()), context(pa_context_new(pa_mainloop_get_api(loop), kClientName)) {}
  ~ServerConnection() {
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
  }
  ServerConnection(const ServerConnection&) = delete;
  ServerConnection& operator=(const ServerConnection&) = delete;

  // No server is started for us: one that is not running is not there.
  bool Connect(std::string& error) {
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
      error = Why();
      return false;
    }
    const double until = MonotonicSeconds() + kConnectSeconds;
    for (;;) {
      const pa_context_state_t state = pa_context_get_state(context);
      if (state == PA_CONTEXT_READY) return true;
      if (!PA_CONTEXT_IS_GOOD(state)) {
        error = Why();
        return false;
      }
      if (MonotonicSeconds() >= until || !Iterate(until - MonotonicSeconds())) {
        error = "it does not answer";
        return false;
      }
    }
  }

  // Runs the loop until something happened or `seconds` passed; false when it broke.
  bool Iterate(double seconds) {
    const auto timeout = static_cast<int>(std::clamp(std::lround(seconds * 1e6), 0L, 2000000000L));
    return pa_mainloop_prepare(loop, timeout) >= 0 && pa_mainloop_poll(loop) >= 0 &&
           pa_mainloop_dispatch(loop) >= 0;
  }

  // Runs the loop until the operation is done; false when the server went meanwhile.
  bool Finish(pa_operation* operation) {
    if (operation == nullptr) return false;
    const double until = MonotonicSeconds() + kConnectSeconds;
    bool done = true;
    while (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) {
      if (MonotonicSeconds() >= until || !Iterate(until - MonotonicSeconds())) {
        done = false;
        break;
      }
    }
    done = done && pa_operation_get_state(operation) == PA_OPERATION_DONE;
    pa_operation_unref(operation);
    return done;
  }

  std::string Why() const { return pa_strerror(pa_context_errno(context)); }

  pa_mainloop* loop;
  pa_context* context;
};

struct ServerCallbacks {
  static void OnSource(pa_context*, const pa_source_info* info, int eol, void* list) {
    if (eol != 0 || info == nullptr) return;
    static_cast<std::vector<ServerSource>*>(list)->push_back(
        {info->name, info->description != nullptr ? info->description : "",
         static_cast<int>(info->sample_spec.channels), static_cast<int>(info->sample_spec.rate)});
  }
  static void OnOverflow(pa_stream*, void* self) {
    static_cast<ServerStream*>(self)->overruns_.fetch_add(1);
  }
};

namespace {

bool ListSources(ServerConnection& server, std::vector<ServerSource>& sources) {
  return server.Finish(
      pa_context_get_source_info_list(server.context, &ServerCallbacks::OnSource, &sources));
}

}  // namespace

std::vector<ServerSource> ListServerSources() {
  ServerConnection server;
  std::string error;
  std::vector<ServerSource> sources;
  if (server.Connect(error)) ListSources(server, sources);
  return sources;
}

std::unique_ptr<ServerStream> ServerStream::Open(const std::string& source, std::string& error) {
  auto server = std::make_unique<ServerConnection>();
  if (!server->Connect(error)) {
    error = "no sound server answers: " + error;
    return nullptr;
  }
  std::vector<ServerSource> sources;
  if (!ListSources(*server, sources)) {
    error = "the sound server does not list its sources: " + server->Why();
    return nullptr;
  }
  const auto found = std::find_if(sources.begin(), sources.end(),
                                  [&](const ServerSource& s) { return s.name == source; });
  if (found == sources.end()) {
    error = "the sound server has no source \"" + source + "\"";
    return nullptr;
  }
  std::unique_ptr<ServerStream> stream(new ServerStream(std::move(server)));
  if (!stream->Start(source, *found, error)) return nullptr;
  return stream;
}

ServerStream::ServerStream(std::unique_ptr<ServerConnection> server) : server_(std::move(server)) {}

ServerStream::~ServerStream() {
  if (stream_ != nullptr) {
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
  }
}

// The source's own rate, its first two channels as they are (no mixing: one of them may
// carry the PPS pulse), floats. The source is asked to run at the fragment's latency: an idle
// source (a null sink's monitor) otherwise sends seconds at a time.
bool ServerStream::Start(const std::string& source, const ServerSource& wanted,
                         std::string& error) {
  rate_ = wanted.rate;
  channels_ = std::clamp(wanted.channels, 1, 2);
  const pa_sample_spec sampleSpec{PA_SAMPLE_FLOAT32NE, static_cast<uint32_t>(rate_),
                                  static_cast<uint8_t>(channels_)};
  pa_channel_map map{};
  pa_channel_map_init_auto(&map, static_cast<unsigned>(channels_), PA_CHANNEL_MAP_DEFAULT);
  stream_ = pa_stream_new(server_->context, "chirp sounder input", &sampleSpec, &map);
  if (stream_ == nullptr) {
    error = "the sound server refuses a stream: " + server_->Why();
    return false;
  }
  pa_stream_set_overflow_callback(stream_, &ServerCallbacks::OnOverflow, this);
  const size_t fragmentFrames = static_cast<size_t>(std::lround(rate_ * kFragmentSeconds));
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.fragsize =
      static_cast<uint32_t>(fragmentFrames * static_cast<size_t>(channels_) * sizeof(float));
  const auto flags =
      static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_NO_REMIX_CHANNELS |
                                     PA_STREAM_DONT_MOVE | PA_STREAM_ADJUST_LATENCY);
  if (pa_stream_connect_record(stream_, source.c_str(), &attr, flags) < 0) {
    error = "source \"" + source + "\" does not start: " + server_->Why();
    return false;
  }
  const double until = MonotonicSeconds() + kConnectSeconds;
  while (pa_stream_get_state(stream_) != PA_STREAM_READY) {
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream_)) || MonotonicSeconds() >= until ||
        !server_->Iterate(until - MonotonicSeconds())) {
      error = "source \"" + source + "\" does not start: " + server_->Why();
      return false;
    }
  }
  held_.reserve(4 * fragmentFrames * static_cast<size_t>(channels_));
  return true;
}

void ServerStream::Fail(const std::string& why) {
  if (failure_.empty()) failure_ = why;
}

size_t ServerStream::Read(float* interleaved, size_t maxFrames, double& hostSeconds,
                          double waitSeconds) {
  const double until = MonotonicSeconds() + waitSeconds;
  const size_t channels = static_cast<size_t>(channels_);
  while (heldAt_ * channels == held_.size()) {
    if (!failure_.empty() || woken_.exchange(false)) return 0;
    if (TakeFragment()) break;
    const double left = until - MonotonicSeconds();
    if (left <= 0) return 0;
    if (!server_->Iterate(left)) Fail("the sound server's connection broke");
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(server_->context))) {
      Fail("the sound server went: " + server_->Why());
    } else if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) {
      Fail("the source went: " + server_->Why());
    }
  }
  const size_t frames = std::min(maxFrames, held_.size() / channels - heldAt_);
  std::copy_n(held_.data() + heldAt_ * channels, frames * channels, interleaved);
  hostSeconds = heldHost_ + static_cast<double>(heldAt_) / rate_;
  heldAt_ += frames;
  return frames;
}

// Moves the next fragment the server sent into held_; false when none waits.
bool ServerStream::TakeFragment() {
  const size_t readable = pa_stream_readable_size(stream_);
  if (readable == 0 || readable == static_cast<size_t>(-1)) return false;
  // The newest frame the server sent is taken as sampled now: late by the server's delivery
  // (milliseconds), and for a sink's monitor early by what the sink renders ahead of playing.
  // The server's own latency figures lag a whole fragment behind on a monitor, and asking
  // for them wakes the reader as often again.
  const double newest = RealtimeSeconds();
  const void* data = nullptr;
  size_t bytes = 0;
  if (pa_stream_peek(stream_, &data, &bytes) < 0) {
    Fail("the source cannot be read: " + server_->Why());
    return false;
  }
  if (bytes == 0) return false;
  const size_t frameBytes = static_cast<size_t>(channels_) * sizeof(float);
  const size_t frames = bytes / frameBytes;
  held_.resize(frames * static_cast<size_t>(channels_));
  if (data == nullptr) {
    std::fill(held_.begin(), held_.end(), 0.f);  // a hole in the source's audio
  } else {
    std::memcpy(held_.data(), data, frames * frameBytes);
  }
  pa_stream_drop(stream_);
  heldAt_ = 0;
  heldHost_ = newest - static_cast<double>(readable / frameBytes) / rate_;
  return frames > 0;
}

void ServerStream::Wake() {
  woken_.store(true);
  pa_mainloop_wakeup(server_->loop);
}

}  // namespace zelvoran::dsp
