// libgps: gps_open, gps_stream(WATCH_ENABLE | WATCH_JSON), then gps_waiting and gps_read
// on the watch thread until it is stopped.
#include "dsp/gpsd_utc.h"

#include <gps.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

#include "dsp/edge_labels.h"
#include "dsp/host_clock.h"

namespace zelvoran::dsp {
namespace {

constexpr int kWaitMicroseconds = 200000;    // how soon a stop is noticed
constexpr int kRetryMicroseconds = 2000000;  // how often a vanished daemon is called again
constexpr int64_t kSecondsPerDay = 86400;

bool AllDigits(const std::string& s) {
  if (s.empty() || s.size() > 5) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

bool SplitHostPort(const std::string& hostPort, std::string& host, std::string& port) {
  port = DEFAULT_GPSD_PORT;
  if (!hostPort.empty() && hostPort.front() == '[') {
    const size_t close = hostPort.find(']');
    if (close == std::string::npos || close == 1) return false;
    host = hostPort.substr(1, close - 1);
    if (close + 1 == hostPort.size()) return true;
    if (hostPort[close + 1] != ':') return false;
    port = hostPort.substr(close + 2);
    return AllDigits(port);
  }
  const size_t colon = hostPort.find(':');
  host = hostPort.substr(0, colon);
  if (host.empty() || host.find_first_of(" ,[]") != std::string::npos) return false;
  if (colon == std::string::npos) return true;
  port = hostPort.substr(colon + 1);
  return AllDigits(port);
}

struct GpsdUtc::Watch {
  ~Watch() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (open_) gps_close(&data_);
  }

  std::string Open(const std::string& host, const std::string& port) {
    host_ = host;
    port_ = port;
    if (gps_open(host.c_str(), port.c_str(), &data_) != 0) {
      return "cannot reach gpsd at " + host + ":" + port + ": " + gps_errstr(errno);
    }
    open_ = true;
    if (gps_stream(&data_, WATCH_ENABLE | WATCH_JSON, nullptr) < 0) {
      return "gpsd at " + host + ":" + port + " refused to stream";
    }
    thread_ = std::thread([this] { Run(); });
    return {};
  }

  int32_t SecondOfEdge(double hostSeconds) {
    const std::scoped_lock lock(mutex_);
    return labels_.SecondOfEdge(hostSeconds);
  }

  int32_t SecondNear(double hostSeconds) {
    const std::scoped_lock lock(mutex_);
    return labels_.SecondNear(hostSeconds);
  }

 private:
  void Run() {
    while (!stop_) {
      if (!gps_waiting(&data_, kWaitMicroseconds)) continue;
      if (gps_read(&data_, nullptr, 0) < 0) {
        Lose();  // the daemon went away (restarted, say): nothing is named until it is back
        Reconnect();
        continue;
      }
      Take(RealtimeSeconds());
    }
  }

  void Reconnect() {
    gps_close(&data_);
    open_ = false;
    while (!stop_) {
      for (int waited = 0; waited < kRetryMicroseconds && !stop_; waited += kWaitMicroseconds) {
        std::this_thread::sleep_for(std::chrono::microseconds(kWaitMicroseconds));
      }
      if (stop_ || gps_open(host_.c_str(), port_.c_str(), &data_) != 0) continue;
      open_ = true;
      if (gps_stream(&data_, WATCH_ENABLE | WATCH_JSON, nullptr) >= 0) return;
      gps_close(&data_);
      open_ = false;
    }
  }

  void Take(double arrival) {
    const GpsdReport report = ReadGpsdReport(data_);
    if (report.kind == GpsdReport::Kind::kLost) Lose();
    if (report.kind != GpsdReport::Kind::kSecond) return;
    const std::scoped_lock lock(mutex_);
    labels_.Heard(arrival, report.second);
  }

  void Lose() {
    const std::scoped_lock lock(mutex_);
    labels_.Lost();
  }

  std::string host_;
  std::string port_;
  gps_data_t data_{};
  bool open_ = false;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mutex_;
  EdgeLabels labels_;
};

GpsdReport ReadGpsdReport(const gps_data_t& data) {
  if ((data.set & MODE_SET) != 0 && data.fix.mode < MODE_2D) return {GpsdReport::Kind::kLost};
  if ((data.set & TIME_SET) == 0 || data.fix.mode < MODE_2D || data.fix.time.tv_sec <= 0) {
    return {};
  }
  return {GpsdReport::Kind::kSecond, static_cast<int32_t>(data.fix.time.tv_sec % kSecondsPerDay)};
}

std::unique_ptr<GpsdUtc> GpsdUtc::Open(const std::string& hostPort, std::string& error) {
  std::string host, port;
  if (!SplitHostPort(hostPort, host, port)) {
    error = "gpsd address \"" + hostPort + "\" is not HOST:PORT";
    return nullptr;
  }
  auto watch = std::make_unique<Watch>();
  error = watch->Open(host, port);
  if (!error.empty()) return nullptr;
  return std::unique_ptr<GpsdUtc>(new GpsdUtc(std::move(watch)));
}

GpsdUtc::GpsdUtc(std::unique_ptr<Watch> watch) : watch_(std::move(watch)) {}

GpsdUtc::~GpsdUtc() = default;

int32_t GpsdUtc::SecondOfEdge(double hostSeconds) {
  return watch_->SecondOfEdge(hostSeconds);
}

int32_t GpsdUtc::SecondNear(double hostSeconds) {
  return watch_->SecondNear(hostSeconds);
}

}  // namespace zelvoran::dsp
