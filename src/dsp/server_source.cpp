// libpulse's own main loop, run by whoever reads: no thread of its own, one wake-up per
// fragment. The frames are timed from the server's snapshots of the stream, asked for now and
// then (each is one round trip): the frame its source samples at the snapshot's moment
// against the frames taken since, at the source's rate.
#include "dsp/server_source.h"

#include <algorithm>
#include <cmath>
#include <ctime>

#include "dsp/host_clock.h"

namespace zelvoran::dsp {
namespace {

constexpr double kConnectSeconds = 5;
// A fragment of a second: one delivery and one wake-up a second, as little as the server's
// own choice costs, while the receiver still hears from the board more often than it takes
// for silence. Its frames are read where the server put them.
constexpr double kFragmentSeconds = 1;
// A snapshot when the stream opens, then 1, 2, 4 and 8 s later, then every 10 s: the
// source's clock against the computer's drifts by well under a millisecond meanwhile.
constexpr double kFirstTimingSeconds = 1;
constexpr double kTimingSeconds = 10;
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
  static void OnTiming(pa_stream*, int success, void* self) {
    auto* stream = static_cast<ServerStream*>(self);
    stream->timingAsked_ = false;
    if (success != 0) stream->TakeTiming();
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
  const auto fragmentFrames = static_cast<size_t>(std::lround(rate_ * kFragmentSeconds));
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.fragsize =
      static_cast<uint32_t>(fragmentFrames * static_cast<size_t>(channels_) * sizeof(float));
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_NO_REMIX_CHANNELS |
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
  // The first snapshot before the first frame is handed out.
  AskTiming();
  while (timingAsked_ && MonotonicSeconds() < until &&
         server_->Iterate(until - MonotonicSeconds())) {
  }
  return true;
}

void ServerStream::AskTiming() {
  if (timingAsked_ || MonotonicSeconds() < nextTiming_) return;
  pa_operation* asked = pa_stream_update_timing_info(stream_, &ServerCallbacks::OnTiming, this);
  if (asked == nullptr) return;
  pa_operation_unref(asked);
  timingAsked_ = true;
  timingInterval_ =
      timingInterval_ == 0 ? kFirstTimingSeconds : std::min(2 * timingInterval_, kTimingSeconds);
  nextTiming_ = MonotonicSeconds() + timingInterval_;
}

// At the snapshot's moment the source samples the frame after the newest one written into
// the stream's queue and whatever the source still holds; a sink's monitor samples what the
// sink plays, which lags what it has rendered (and written) by the sink's latency. The next
// frame we take is the queue's read index.
void ServerStream::TakeTiming() {
  const pa_timing_info* info = pa_stream_get_timing_info(stream_);
  if (info == nullptr || info->read_index_corrupt != 0 || info->write_index_corrupt != 0) return;
  const auto frameBytes = static_cast<double>(static_cast<size_t>(channels_) * sizeof(float));
  const double queued = static_cast<double>(info->write_index - info->read_index) / frameBytes;
  const double held =
      (static_cast<double>(info->source_usec) - static_cast<double>(info->sink_usec)) * 1e-6 *
      rate_;
  clockFrame_ = static_cast<double>(taken_) + queued + held;
  clockHost_ = static_cast<double>(info->timestamp.tv_sec) +
               static_cast<double>(info->timestamp.tv_usec) * 1e-6;
}

double ServerStream::SampledAt(uint64_t frame) const {
  return clockHost_ + (static_cast<double>(frame) - clockFrame_) / rate_;
}

void ServerStream::Fail(const std::string& why) {
  if (failure_.empty()) failure_ = why;
}

size_t ServerStream::Read(float* interleaved, size_t maxFrames, double& hostSeconds,
                          double waitSeconds) {
  const double until = MonotonicSeconds() + waitSeconds;
  while (heldAt_ == heldFrames_) {
    if (peeked_) {
      pa_stream_drop(stream_);
      peeked_ = false;
    }
    if (!failure_.empty() || woken_.exchange(false)) return 0;
    if (TakeFragment()) break;
    const double left = until - MonotonicSeconds();
    if (left <= 0) return 0;
    AskTiming();
    if (!server_->Iterate(left)) Fail("the sound server's connection broke");
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(server_->context))) {
      Fail("the sound server went: " + server_->Why());
    } else if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream_))) {
      Fail("the source went: " + server_->Why());
    }
  }
  const size_t frames = std::min(maxFrames, heldFrames_ - heldAt_);
  const size_t channels = static_cast<size_t>(channels_);
  if (held_ == nullptr) {
    std::fill_n(interleaved, frames * channels, 0.f);  // a hole in the source's audio
  } else {
    std::copy_n(held_ + heldAt_ * channels, frames * channels, interleaved);
  }
  hostSeconds = heldHost_ + static_cast<double>(heldAt_) / rate_;
  heldAt_ += frames;
  return frames;
}

// Peeks at the next fragment the server sent, to be handed out where the server put it;
// false when none waits.
bool ServerStream::TakeFragment() {
  const size_t readable = pa_stream_readable_size(stream_);
  if (readable == 0 || readable == static_cast<size_t>(-1)) return false;
  // Until the server has told its timing, the newest frame it sent is taken as sampled now.
  const double arrived = RealtimeSeconds();
  const void* data = nullptr;
  size_t bytes = 0;
  if (pa_stream_peek(stream_, &data, &bytes) < 0) {
    Fail("the source cannot be read: " + server_->Why());
    return false;
  }
  if (bytes == 0) return false;
  peeked_ = true;
  const size_t frameBytes = static_cast<size_t>(channels_) * sizeof(float);
  held_ = static_cast<const float*>(data);
  heldFrames_ = bytes / frameBytes;
  heldAt_ = 0;
  heldHost_ = std::isnan(clockHost_) ? arrived - static_cast<double>(readable / frameBytes) / rate_
                                     : SampledAt(taken_);
  taken_ += heldFrames_;
  return heldFrames_ > 0;
}

void ServerStream::Wake() {
  woken_.store(true);
  pa_mainloop_wakeup(server_->loop);
}

}  // namespace zelvoran::dsp
