// Runs the DSP program on a timer. It never runs ahead of what the port's receive queue can
// take, so a fast simulation loses no byte when the receiver is busy.
#include "board/board_device.h"

#include <QDateTime>
#include <algorithm>

namespace zelvoran::board {
namespace {

// At real time the receiver wakes ten times a second for the stream; a faster simulation
// runs more often, so that a tick's bytes fit the port's receive queue.
constexpr int kRealTimeTickMs = 100;
constexpr int kFastTickMs = 40;
constexpr size_t kMostBytesPerMs = 64;  // a sample and two messages, all escaped
// How far behind its clock the board may fall while the receiver reads slower than it runs;
// past that its clock waits, as the receiver cannot keep up.
constexpr double kMostLagWallMs = 200;

}  // namespace

BoardSetup BoardDevice::SetupFromClock() {
  BoardSetup setup;
  setup.startMs = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
  return setup;
}

BoardDevice::BoardDevice(const SimOptions& options, const BoardSetup& setup)
    : options_(options), program_(setup) {
  line_.reserve(4096);
  timer_.setInterval(options_.speed > 1 ? kFastTickMs : kRealTimeTickMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Run(); });
  refill_.setSingleShot(true);
  refill_.setInterval(0);
  QObject::connect(&refill_, &QTimer::timeout, [this] { Run(); });
}

BoardDevice::~BoardDevice() = default;

void BoardDevice::Attach(DeviceEvents* events) {
  events_ = events;
  if (events_ != nullptr) {
    if (!clock_.isValid()) clock_.start();
    timer_.start();
  } else {
    timer_.stop();
    refill_.stop();
  }
}

size_t BoardDevice::Send(const uint8_t* data, size_t count) {
  if (boot_.mode() == BootCode::Mode::kProgram) {
    if (boot_.Hears(lineState_.baud)) {
      program_.Receive(data, count);
    } else {
      for (size_t i = 0; i < count; ++i) {
        const uint8_t b = Garbled(data[i]);
        program_.Receive(&b, 1);
      }
    }
    return count;
  }
  const BootCode::Answer answer = boot_.Receive(data, count, lineState_.baud);
  if (events_ != nullptr && answer.lineBreak) events_->DeviceBreak();
  if (events_ != nullptr && answer.acknowledge) {
    const uint8_t ack = boot_.Hears(lineState_.baud) ? 0x06 : Garbled(0x06);
    events_->DeviceReceived(&ack, 1);
  }
  if (answer.started) {
    // The DSP program starts now: its clock takes up the time the boot took.
    const double dueMs = static_cast<double>(clock_.elapsed()) * options_.speed;
    program_.SkipMs(static_cast<int64_t>(dueMs - runMs_));
    runMs_ = dueMs;
  }
  return count;
}

void BoardDevice::SetLine(const LineState& line) {
  lineState_ = line;
  boot_.LineChanged(line);
}

void BoardDevice::ReceiveQueueEmptied() {
  if (behind_) refill_.start();
}

void BoardDevice::Run() {
  const DeviceTurn turn(events_);
  if (events_ == nullptr) return;
  const double dueMs = static_cast<double>(clock_.elapsed()) * options_.speed;
  if (boot_.mode() != BootCode::Mode::kProgram) {
    runMs_ = dueMs;  // in its boot code the board sends nothing
    return;
  }
  const bool garble = !boot_.Hears(lineState_.baud);
  behind_ = false;
  while (runMs_ + 1 <= dueMs) {
    if (events_->ReceiveRoom() < line_.size() + kMostBytesPerMs) {
      // The receiver is behind: the board goes on once it has read, and its clock waits for
      // a receiver that stays behind.
      behind_ = true;
      runMs_ = std::max(runMs_, dueMs - kMostLagWallMs * options_.speed);
      break;
    }
    program_.RunMillisecond(line_);
    runMs_ += 1;
    if (line_.size() >= 1024) Deliver(garble);
  }
  Deliver(garble);
}

// Bytes at 19200 baud heard by a port at another rate arrive garbled.
void BoardDevice::Deliver(bool garble) {
  if (garble) {
    for (uint8_t& b : line_) b = Garbled(b);
  }
  if (!line_.empty()) {
    events_->DeviceReceived(line_.data(), line_.size());
    line_.clear();
  }
}

}  // namespace zelvoran::board
