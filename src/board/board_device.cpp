// Runs the DSP program on a timer. It never runs ahead of what the port's receive queue can
// take, so a fast simulation loses no byte when the receiver is busy.
#include "board/board_device.h"

#include <QDateTime>

namespace zelvoran::board {
namespace {

constexpr int kTickMs = 5;
constexpr size_t kMostBytesPerMs = 64;  // a sample and two messages, all escaped

}  // namespace

BoardSetup BoardDevice::SetupFromClock() {
  BoardSetup setup;
  setup.startMs = QDateTime::currentDateTimeUtc().time().msecsSinceStartOfDay();
  return setup;
}

BoardDevice::BoardDevice(const SimOptions& options, const BoardSetup& setup)
    : options_(options), program_(setup) {
  line_.reserve(4096);
  timer_.setInterval(kTickMs);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Run(); });
}

BoardDevice::~BoardDevice() = default;

void BoardDevice::Attach(DeviceEvents* events) {
  events_ = events;
  if (events_ != nullptr) {
    if (!clock_.isValid()) clock_.start();
    timer_.start();
  } else {
    timer_.stop();
  }
}

size_t BoardDevice::Send(const uint8_t* data, size_t count) {
  program_.Receive(data, count);
  return count;
}

void BoardDevice::SetLine(const LineState& line) {
  lineState_ = line;
}

void BoardDevice::Run() {
  if (events_ == nullptr) return;
  const double dueMs = static_cast<double>(clock_.elapsed()) * options_.speed;
  while (runMs_ + 1 <= dueMs) {
    if (events_->ReceiveRoom() < line_.size() + kMostBytesPerMs) {
      runMs_ = dueMs;  // the receiver is behind: the board's clock waits for it
      break;
    }
    program_.RunMillisecond(line_);
    runMs_ += 1;
    if (line_.size() >= 1024) {
      events_->DeviceReceived(line_.data(), line_.size());
      line_.clear();
    }
  }
  if (!line_.empty()) {
    events_->DeviceReceived(line_.data(), line_.size());
    line_.clear();
  }
}

}  // namespace zelvoran::board
