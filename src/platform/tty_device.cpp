// termios code of the serial layer. A port that vanishes (adapter pulled, pty closed) is
// a normal state: its notifiers stop, so it neither crashes nor spins.
#include "platform/tty_device.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <algorithm>
#include <cerrno>
#include <optional>

namespace zelvoran {
namespace {

// The stream needs no lower latency than this (the display changes once a second); the
// kernel holds 4 KiB, two seconds of the stream at 19200 baud.
constexpr int kGatherMs = 100;

speed_t SpeedOf(uint32_t baud) {
  switch (baud) {
    case 300:
      return B300;
    case 600:
      return B600;
    case 1200:
      return B1200;
    case 2400:
      return B2400;
    case 4800:
      return B4800;
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B0;
  }
}

// The modem-line ioctls fail with ENOTTY on a pseudo-terminal; the port works without them.
void SetModemLine(int fd, int line, bool on) {
  int bits = line;
  (void)ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &bits);
}

bool HungUp(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// Bytes the driver dropped (UART overrun, its buffer full); nothing when it keeps no count.
std::optional<uint64_t> DriverOverruns(int fd) {
  serial_icounter_struct counts{};
  if (ioctl(fd, TIOCGICOUNT, &counts) != 0) return std::nullopt;
  return static_cast<uint64_t>(counts.overrun) + static_cast<uint64_t>(counts.buf_overrun);
}

std::unique_ptr<TtyDevice> Fail(int fd) {
  const int error = errno;
  ::close(fd);
  errno = error;
  return nullptr;
}

}  // namespace

std::unique_ptr<TtyDevice> TtyDevice::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) return Fail(fd);
  (void)ioctl(fd, TIOCEXCL);
  termios raw = saved;
  cfmakeraw(&raw);
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | INPCK | ISTRIP | IXON | IXOFF);
  raw.c_iflag |= PARMRK;
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  raw.c_cflag |= CS8 | CREAD | CLOCAL;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) return Fail(fd);
  return std::unique_ptr<TtyDevice>(new TtyDevice(fd, saved));
}

TtyDevice::TtyDevice(int fd, const termios& saved) : fd_(fd), saved_(saved) {
  readNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  writeNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
  readNotifier_->setEnabled(false);
  writeNotifier_->setEnabled(false);
  delivered_.reserve(kReadChunk);
  gather_.setInterval(kGatherMs);
  QObject::connect(&gather_, &QTimer::timeout, [this] { GatherTick(); });
  const auto overruns = DriverOverruns(fd_);
  countsOverruns_ = overruns.has_value();
  overruns_ = overruns.value_or(0);
  QObject::connect(readNotifier_.get(), &QSocketNotifier::activated, [this] { Readable(); });
  QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated, [this] {
    const DeviceTurn turn(events_);
    writeNotifier_->setEnabled(false);
    if (events_ != nullptr) events_->DeviceWritable();
  });
}

TtyDevice::~TtyDevice() {
  gather_.stop();
  readNotifier_.reset();
  writeNotifier_.reset();
  if (!lost_) (void)tcsetattr(fd_, TCSANOW, &saved_);
  ::close(fd_);
}

void TtyDevice::Attach(DeviceEvents* events) {
  events_ = events;
  if (events_ == nullptr) gather_.stop();
  readNotifier_->setEnabled(events_ != nullptr && !lost_);
}

size_t TtyDevice::Send(const uint8_t* data, size_t count) {
  if (lost_) return count;
  const ssize_t n = ::write(fd_, data, count);
  if (n < 0) {
    if (errno == EAGAIN || errno == EINTR) {
      writeNotifier_->setEnabled(true);
      return 0;
    }
    Lose(errno);
    return count;
  }
  if (static_cast<size_t>(n) < count) writeNotifier_->setEnabled(true);
  return static_cast<size_t>(n);
}

void TtyDevice::SetLine(const LineState& line) {
  if (lost_) return;
  termios t{};
  if (tcgetattr(fd_, &t) == 0) {
    const speed_t speed = SpeedOf(line.baud);
    if (speed != B0) {
      cfsetispeed(&t, speed);
      cfsetospeed(&t, speed);
      (void)tcsetattr(fd_, TCSANOW, &t);
    }
  }
  SetModemLine(fd_, TIOCM_DTR, line.dtr);
  SetModemLine(fd_, TIOCM_RTS, line.rts);
}

size_t TtyDevice::Pending() const {
  int queued = 0;
  if (lost_ || ioctl(fd_, TIOCOUTQ, &queued) != 0) return 0;
  return queued > 0 ? static_cast<size_t>(queued) : 0;
}

// The first byte after a quiet spell wakes the device; then it gathers for a while.
void TtyDevice::Readable() {
  const DeviceTurn turn(events_);
  readNotifier_->setEnabled(false);
  ReadAvailable();
  if (!lost_ && events_ != nullptr && !gather_.isActive()) gather_.start();
}

void TtyDevice::GatherTick() {
  const DeviceTurn turn(events_);
  if (lost_ || events_ == nullptr) return;
  if (events_->ReceiveRoom() == 0) {
    // The port's queue is full: the kernel keeps the bytes meanwhile.
    if (HungUp(fd_)) Lose(EIO);
    return;
  }
  if (!ReadAvailable() && !lost_) {
    gather_.stop();
    readNotifier_->setEnabled(true);  // quiet: wait for the next byte
  }
}

bool TtyDevice::ReadAvailable() {
  uint8_t buffer[kReadChunk];
  bool got = false;
  while (events_ != nullptr && !lost_) {
    // Marked bytes only ever shrink when parsed, so this many raw bytes always fit.
    const size_t room = std::min(events_->ReceiveRoom(), sizeof buffer);
    if (room == 0) break;
    const ssize_t n = ::read(fd_, buffer, room);
    if (n > 0) {
      got = true;
      Deliver(buffer, static_cast<size_t>(n));
      // Less than asked for: the terminal is empty for now, and the next tick reads on.
      if (static_cast<size_t>(n) < room) break;
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
    // A raw terminal also reads 0 when it is merely empty: only a hang-up or an error such
    // as EIO means the other end has gone.
    if (n == 0 && !HungUp(fd_)) break;
    Lose(n < 0 ? errno : EIO);
  }
  CheckOverruns();
  return got;
}

void TtyDevice::Deliver(const uint8_t* bytes, size_t count) {
  delivered_.clear();
  auto flush = [&] {
    if (!delivered_.empty() && events_ != nullptr) {
      events_->DeviceReceived(delivered_.data(), delivered_.size());
    }
    delivered_.clear();
  };
  parser_.Feed(
      bytes, count, [&](uint8_t b) { delivered_.push_back(b); },
      [&] {
        flush();
        if (events_ != nullptr) events_->DeviceBreak();
      },
      [&] {
        if (events_ != nullptr) events_->DeviceLineError();
      });
  flush();
}

void TtyDevice::CheckOverruns() {
  if (!countsOverruns_ || lost_) return;
  const auto overruns = DriverOverruns(fd_);
  if (!overruns) return;
  if (*overruns != overruns_ && events_ != nullptr) events_->DeviceOverrun();
  overruns_ = *overruns;
}

void TtyDevice::Lose(int error) {
  if (lost_) return;
  lost_ = true;
  gather_.stop();
  readNotifier_->setEnabled(false);
  writeNotifier_->setEnabled(false);
  if (events_ != nullptr) events_->DeviceLost(error);
}

}  // namespace zelvoran
