// The engine's thread never touches the port; the GUI thread never runs the engine.
#include "dsp/engine_device.h"

#include <chrono>

#include "dsp/play_clock.h"

namespace zelvoran::dsp {
namespace {

constexpr size_t kLineBytes = 1 << 16;  // about 3 s of the stream
constexpr size_t kCommandBytes = 8192;  // the PC sends a few dozen bytes at a time
constexpr int kDeliverMs = 40;          // the beat the receiver reads a running stream at
constexpr auto kWait = std::chrono::milliseconds(2);

}  // namespace

EngineDevice::EngineDevice(std::unique_ptr<DeviceEngine> engine,
                           std::unique_ptr<NoticeQueue> notices, NoticeSink report, Pacing pacing)
    : notices_(std::move(notices)),
      engine_(std::move(engine)),
      report_(std::move(report)),
      pacing_(pacing),
      out_(kLineBytes),
      commands_(kCommandBytes) {
  timer_.setInterval(kDeliverMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Deliver(); });
  refill_.setSingleShot(true);
  refill_.setInterval(0);
  QObject::connect(&refill_, &QTimer::timeout, [this] { Deliver(); });
}

EngineDevice::~EngineDevice() {
  stop_ = true;
  engine_->Interrupt();
  if (thread_.joinable()) thread_.join();
}

void EngineDevice::Attach(DeviceEvents* events) {
  events_ = events;
  if (events_ == nullptr) {
    timer_.stop();
    refill_.stop();
    return;
  }
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
  timer_.start();
}

size_t EngineDevice::Send(const uint8_t* data, size_t count) {
  if (boot_.mode() == board::BootCode::Mode::kProgram) {
    const bool heard = boot_.Hears(line_.baud);
    const std::scoped_lock lock(mutex_);
    size_t taken = 0;
    while (taken < count && commands_.room() > 0) {
      const uint8_t b = heard ? data[taken] : board::Garbled(data[taken]);
      commands_.Push(&b, 1);
      ++taken;
    }
    return taken;
  }
  const board::BootCode::Answer answer = boot_.Receive(data, count, line_.baud);
  Listened();
  if (events_ != nullptr && answer.lineBreak) events_->DeviceBreak();
  if (events_ != nullptr && answer.acknowledge) {
    const uint8_t ack = boot_.Hears(line_.baud) ? 0x06 : board::Garbled(0x06);
    events_->DeviceReceived(&ack, 1);
  }
  return count;
}

void EngineDevice::SetLine(const LineState& line) {
  line_ = line;
  boot_.LineChanged(line);
  Listened();
}

void EngineDevice::Listened() {
  talking_ = boot_.mode() == board::BootCode::Mode::kProgram;
  heard_ = talking_ && boot_.Hears(line_.baud);
}

std::string EngineDevice::Ended() const {
  const std::scoped_lock lock(mutex_);
  return ended_;
}

void EngineDevice::TakeCommands(std::vector<uint8_t>& into) {
  into.resize(kCommandBytes);
  const std::scoped_lock lock(mutex_);
  into.resize(commands_.Pop(into.data(), into.size()));
}

void EngineDevice::Configure(std::string_view settings) {
  const std::scoped_lock lock(mutex_);
  if (settings == settings_) return;
  settings_ = settings;
  newSettings_ = true;
}

void EngineDevice::TakeSettings() {
  std::string settings;
  {
    const std::scoped_lock lock(mutex_);
    if (!newSettings_) return;
    newSettings_ = false;
    settings = settings_;
  }
  engine_->Configure(settings);
}

// The engine's thread.
void EngineDevice::Run() {
  std::vector<uint8_t> bytes;
  bytes.reserve(kLineBytes);
  std::vector<uint8_t> commands;
  commands.reserve(kCommandBytes);
  PlayClock clock(pacing_.speed, pacing_.mostHeld, PlayClock::Clock::now());
  while (!stop_) {
    TakeSettings();
    TakeCommands(commands);
    if (!commands.empty()) engine_->Receive(commands.data(), commands.size());
    if (pacing_.recording) {
      const double due = clock.Due(heard_, PlayClock::Clock::now());
      if (clock.Held() || engine_->InputSeconds() >= due) {
        std::this_thread::sleep_for(kWait);
        continue;
      }
    }
    bytes.clear();
    const bool more = engine_->Step(bytes);
    if (talking_ && !PushOut(bytes)) return;
    if (!more) {
      const std::string why = engine_->WhyEnded();
      if (!stop_) {  // closing the device is no news to the listener
        notices_->Post({why, true});
        if (report_) report_(why);
      }
      const std::scoped_lock lock(mutex_);
      ended_ = why;
      return;
    }
  }
}

// Waits while the line is full: the receiver is behind, and the board waits for it.
bool EngineDevice::PushOut(const std::vector<uint8_t>& bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const size_t n = std::min(bytes.size() - done, kLineBytes / 2);
    while (!out_.Push(bytes.data() + done, n)) {
      if (stop_) return false;
      std::this_thread::sleep_for(kWait);
    }
    done += n;
  }
  return true;
}

// The GUI thread: no more than the receive queue takes, so no byte is lost. The notices
// follow the bytes that were out before them.
void EngineDevice::Deliver() {
  const DeviceTurn turn(events_);
  if (events_ == nullptr) return;
  std::vector<DeviceNotice> notices = notices_->Take();
  DeliverBytes();
  for (const DeviceNotice& notice : notices) events_->DeviceNoticed(notice);
}

void EngineDevice::ReceiveQueueEmptied() {
  if (behind_) refill_.start();
}

void EngineDevice::DeliverBytes() {
  const bool garble = !boot_.Hears(line_.baud);
  uint8_t chunk[1024];
  for (;;) {
    const size_t room = events_->ReceiveRoom();
    const size_t n = out_.Pop(chunk, std::min(sizeof chunk, room));
    if (n == 0) {
      behind_ = room == 0;
      return;
    }
    if (garble) {
      for (size_t i = 0; i < n; ++i) chunk[i] = board::Garbled(chunk[i]);
    }
    events_->DeviceReceived(chunk, n);
  }
}

}  // namespace zelvoran::dsp
