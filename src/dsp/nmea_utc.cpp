// The reader thread owns the tty device and its notifiers; the engine only asks for labels.
#include "dsp/nmea_utc.h"

#include <QThread>
#include <QTimer>
#include <future>
#include <mutex>

#include "dsp/edge_labels.h"
#include "dsp/host_clock.h"
#include "dsp/nmea_lines.h"
#include "dsp/nmea_sentence.h"
#include "platform/system_error.h"
#include "platform/tty_device.h"

namespace zelvoran::dsp {
namespace {

// ZDA carries no fix status: it names an edge only while RMC said "valid" this recently.
constexpr double kFixHeldSeconds = 2.5;
constexpr int kRetryMs = 2000;

}  // namespace

struct NmeaUtc::Reader final : QThread, DeviceEvents {
  Reader(std::string path, int baud) : path_(std::move(path)), baud_(baud) {}

  // Opens the device on the reader thread; empty when it opened.
  std::string Start() {
    std::future<std::string> opened = opening_.get_future();
    start();
    std::string error = opened.get();
    if (!error.empty()) wait();
    return error;
  }

  void Stop() {
    quit();
    wait();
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
  void run() override {
    if (!Reopen()) {
      opening_.set_value(LastSystemError("cannot open " + path_ + " as a serial port").Text());
      return;
    }
    opening_.set_value({});
    // A GPS unplugged and plugged in again comes back under its name: it is looked for
    // every few seconds while it is away.
    QTimer retry;
    retry.setInterval(kRetryMs);
    QObject::connect(&retry, &QTimer::timeout, [this, &retry] {
      if (Reopen()) retry.stop();
    });
    retrying_ = &retry;
    exec();
    retrying_ = nullptr;
    if (device_) device_->Attach(nullptr);
    device_.reset();
  }

  bool Reopen() {
    device_.reset();
    device_ = TtyDevice::Open(path_);
    if (!device_) return false;
    LineState line;
    line.baud = static_cast<uint32_t>(baud_);
    line.dtr = true;  // some GPS adapters send only while DTR is up
    line.rts = true;
    device_->SetLine(line);
    lines_ = NmeaLines{};
    device_->Attach(this);
    return true;
  }

  void DeviceReceived(const uint8_t* data, size_t count) override {
    lines_.Feed(data, count, RealtimeSeconds(), [this](std::string_view sentence, double start) {
      if (const auto time = ParseNmeaTime(sentence)) Take(*time, start);
    });
  }

  void Take(const NmeaTime& time, double arrival) {
    const std::scoped_lock lock(mutex_);
    if (time.kind == NmeaTime::Kind::Rmc) {
      if (!time.fixValid) {
        fixUntil_ = 0;
        labels_.Lost();
        return;
      }
      fixUntil_ = arrival + kFixHeldSeconds;
    } else if (arrival > fixUntil_) {
      return;
    }
    labels_.Heard(arrival, time.secondOfDay);
  }

  void DeviceBreak() override {}
  void DeviceLineError() override {}
  void DeviceOverrun() override {}
  void DeviceWritable() override {}
  // Called from inside the device: it is closed from the retry timer, not here.
  void DeviceLost(int) override {
    {
      const std::scoped_lock lock(mutex_);
      fixUntil_ = 0;
      labels_.Lost();
    }
    if (retrying_ != nullptr) retrying_->start();
  }
  size_t ReceiveRoom() const override { return 1 << 16; }

  const std::string path_;
  const int baud_;
  std::promise<std::string> opening_;
  // Reader thread only.
  std::unique_ptr<TtyDevice> device_;
  QTimer* retrying_ = nullptr;
  NmeaLines lines_;
  std::mutex mutex_;
  EdgeLabels labels_;
  double fixUntil_ = 0;
};

bool NmeaUtc::IsGpsBaud(int baud) {
  switch (baud) {
    case 4800:
    case 9600:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
      return true;
    default:
      return false;
  }
}

std::unique_ptr<NmeaUtc> NmeaUtc::Open(const std::string& device, int baud, std::string& error) {
  if (!IsGpsBaud(baud)) {
    error = "NMEA baud rate " + std::to_string(baud) + " is not one of 4800, 9600, 19200, 38400, " +
            "57600, 115200";
    return nullptr;
  }
  auto reader = std::make_unique<Reader>(device, baud);
  error = reader->Start();
  if (!error.empty()) return nullptr;
  return std::unique_ptr<NmeaUtc>(new NmeaUtc(std::move(reader)));
}

NmeaUtc::NmeaUtc(std::unique_ptr<Reader> reader) : reader_(std::move(reader)) {}

NmeaUtc::~NmeaUtc() {
  reader_->Stop();
}

int32_t NmeaUtc::SecondOfEdge(double hostSeconds) {
  return reader_->SecondOfEdge(hostSeconds);
}

int32_t NmeaUtc::SecondNear(double hostSeconds) {
  return reader_->SecondNear(hostSeconds);
}

}  // namespace zelvoran::dsp
