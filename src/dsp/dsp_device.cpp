// The engine's thread never touches the port; the GUI thread never runs the engine.
#include "dsp/dsp_device.h"

#include <QDateTime>
#include <chrono>

#include "dsp/capture_device.h"

namespace zelvoran::dsp {
namespace {

constexpr size_t kLineBytes = 1 << 16;  // about 3 s of the stream
constexpr size_t kCommandBytes = 8192;  // the PC sends a few dozen bytes at a time
constexpr int kDeliverMs = 40;          // the beat the receiver reads a running stream at
constexpr auto kWait = std::chrono::milliseconds(2);

}  // namespace

std::unique_ptr<DspDevice> DspDevice::Open(const DspDeviceOptions& options, std::string& error,
                                           NoticeSink report) {
  DspOptions source = options.source;
  const bool recording = !source.input.empty();
  if (recording && !source.start) {
    source.start = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay() / 1000.0;
  }
  auto notices = std::make_unique<NoticeQueue>();
  BoardInput input;
  input.setup.notice = [queue = notices.get(), report](const std::string& text) {
    queue->Post({text, false});
    if (report) report(text);
  };
  if (!OpenBoardInput(source, input, error)) return nullptr;
  return std::unique_ptr<DspDevice>(new DspDevice(std::move(input), std::move(notices),
                                                  std::move(report), options.speed, recording));
}

DspDevice::DspDevice(BoardInput input, std::unique_ptr<NoticeQueue> notices, NoticeSink report,
                     double speed, bool recording)
    : input_(std::move(input)),
      board_(*input_.audio, input_.setup),
      speed_(speed),
      recording_(recording),
      notices_(std::move(notices)),
      report_(std::move(report)),
      out_(kLineBytes),
      commands_(kCommandBytes) {
  timer_.setInterval(kDeliverMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Deliver(); });
  refill_.setSingleShot(true);
  refill_.setInterval(0);
  QObject::connect(&refill_, &QTimer::timeout, [this] { Deliver(); });
}

DspDevice::~DspDevice() {
  stop_ = true;
  if (input_.capture != nullptr) input_.capture->Stop();
  if (engine_.joinable()) engine_.join();
}

void DspDevice::Attach(DeviceEvents* events) {
  events_ = events;
  if (events_ == nullptr) {
    timer_.stop();
    refill_.stop();
    return;
  }
  if (!engine_.joinable()) engine_ = std::thread([this] { Run(); });
  timer_.start();
}

size_t DspDevice::Send(const uint8_t* data, size_t count) {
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
  talking_ = boot_.mode() == board::BootCode::Mode::kProgram;
  if (events_ != nullptr && answer.lineBreak) events_->DeviceBreak();
  if (events_ != nullptr && answer.acknowledge) {
    const uint8_t ack = boot_.Hears(line_.baud) ? 0x06 : board::Garbled(0x06);
    events_->DeviceReceived(&ack, 1);
  }
  return count;
}

void DspDevice::SetLine(const LineState& line) {
  line_ = line;
  boot_.LineChanged(line);
  talking_ = boot_.mode() == board::BootCode::Mode::kProgram;
}

std::string DspDevice::Ended() const {
  const std::scoped_lock lock(mutex_);
  return ended_;
}

void DspDevice::TakeCommands(std::vector<uint8_t>& into) {
  into.resize(kCommandBytes);
  const std::scoped_lock lock(mutex_);
  into.resize(commands_.Pop(into.data(), into.size()));
}

// The engine's thread. A recording is paced to `speed_` times real time; live input is
// paced by the card.
void DspDevice::Run() {
  std::vector<uint8_t> bytes;
  bytes.reserve(kLineBytes);
  std::vector<uint8_t> commands;
  commands.reserve(kCommandBytes);
  const auto start = std::chrono::steady_clock::now();
  while (!stop_) {
    TakeCommands(commands);
    if (!commands.empty()) board_.Receive(commands.data(), commands.size());
    if (recording_) {
      const double due =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() * speed_;
      if (board_.InputSeconds() >= due) {
        std::this_thread::sleep_for(kWait);
        continue;
      }
    }
    bytes.clear();
    const bool more = board_.Step(bytes);
    if (talking_ && !PushOut(bytes)) return;
    if (!more) {
      // Live input ends only when the device is closed: only a recording runs out.
      const std::string why = "recording ended";
      if (!stop_) {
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
bool DspDevice::PushOut(const std::vector<uint8_t>& bytes) {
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
void DspDevice::Deliver() {
  if (events_ == nullptr) return;
  std::vector<DeviceNotice> notices = notices_->Take();
  DeliverBytes();
  for (const DeviceNotice& notice : notices) events_->DeviceNoticed(notice);
}

void DspDevice::ReceiveQueueEmptied() {
  if (behind_) refill_.start();
}

void DspDevice::DeliverBytes() {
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
