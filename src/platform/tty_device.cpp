// termios code of the serial layer. A port that vanishes (adapter pulled, pty closed) is
// a normal state: its notifiers stop, so it neither crashes nor spins.
#include "platform/tty_device.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <vector>

namespace zelvoran {
namespace {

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

}  // namespace

std::unique_ptr<TtyDevice> TtyDevice::Open(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) {
    ::close(fd);
    return nullptr;
  }
  (void)ioctl(fd, TIOCEXCL);
  termios raw = saved;
  cfmakeraw(&raw);
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | INPCK | ISTRIP | IXON | IXOFF);
  raw.c_iflag |= PARMRK;
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  raw.c_cflag |= CS8 | CREAD | CLOCAL;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<TtyDevice>(new TtyDevice(fd, saved));
}

TtyDevice::TtyDevice(int fd, const termios& saved) : fd_(fd), saved_(saved) {
  readNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
  writeNotifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Write);
  readNotifier_->setEnabled(false);
  writeNotifier_->setEnabled(false);
  QObject::connect(readNotifier_.get(), &QSocketNotifier::activated, [this] { ReadAvailable(); });
  QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated, [this] {
    writeNotifier_->setEnabled(false);
    if (events_ != nullptr) events_->DeviceWritable();
  });
}

TtyDevice::~TtyDevice() {
  readNotifier_.reset();
  writeNotifier_.reset();
  if (!lost_) (void)tcsetattr(fd_, TCSANOW, &saved_);
  ::close(fd_);
}

void TtyDevice::Attach(DeviceEvents* events) {
  events_ = events;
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
    Lose();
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

void TtyDevice::ReadAvailable() {
  uint8_t buffer[4096];
  std::vector<uint8_t> data;
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      data.clear();
      parser_.Feed(
          buffer, static_cast<size_t>(n), [&](uint8_t b) { data.push_back(b); },
          [&] {
            if (!data.empty() && events_ != nullptr)
              events_->DeviceReceived(data.data(), data.size());
            data.clear();
            if (events_ != nullptr) events_->DeviceBreak();
          },
          [&] {
            if (events_ != nullptr) events_->DeviceLineError();
          });
      if (!data.empty() && events_ != nullptr) events_->DeviceReceived(data.data(), data.size());
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    // A raw terminal also reads 0 when it is merely empty: only a hang-up or an error such
    // as EIO means the other end has gone.
    if (n == 0 && !HungUp(fd_)) return;
    Lose();
    return;
  }
}

void TtyDevice::Lose() {
  if (lost_) return;
  lost_ = true;
  readNotifier_->setEnabled(false);
  writeNotifier_->setEnabled(false);
  if (events_ != nullptr) events_->DeviceLost();
}

}  // namespace zelvoran
