// COM ports over devices: the receive and transmit queues, error bits and notifications.
#include "platform/comm.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string>
#include <utility>

#include "platform/byte_queue.h"

namespace zelvoran {
namespace {

// Bytes that wait below the receive threshold are announced after this long, so that a
// short message at the end of a burst is not stranded in the queue.
constexpr int kIdleReceiveMs = 100;
// While the device still holds output, it is looked at this often for the transmit
// notification (a kernel says nothing when its output queue empties).
constexpr int kOutputCheckMs = 20;
// Notices kept for a listener that has not looked yet.
constexpr size_t kKeptNotices = 16;

int ComNumber(std::string_view name) {
  if (name.size() != 4) return -1;
  for (size_t i = 0; i < 3; ++i) {
    if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return -1;
  }
  const char digit = name[3];
  return digit >= '1' && digit <= '9' ? digit - '0' : -1;
}

}  // namespace

class SerialPorts::Port final : public DeviceEvents {
 public:
  Port(std::unique_ptr<CommDevice> device, size_t receiveQueue, size_t transmitQueue)
      : device_(std::move(device)), rx_(receiveQueue), tx_(transmitQueue) {
    idle_.setSingleShot(true);
    idle_.setInterval(kIdleReceiveMs);
    QObject::connect(&idle_, &QTimer::timeout, &context_, [this] {
      const DeviceTurn turn(this);
      if (rx_.size() > 0) Raise(CN_RECEIVE);
    });
    output_.setSingleShot(true);
    output_.setInterval(kOutputCheckMs);
    QObject::connect(&output_, &QTimer::timeout, &context_, [this] {
      const DeviceTurn turn(this);
      CheckTransmit();
    });
    device_->Attach(this);
  }

  ~Port() { device_->Attach(nullptr); }

  CommDevice& device() { return *device_; }

  int Read(uint8_t* buffer, int size) {
    if (size <= 0) return 0;
    const int n = static_cast<int>(rx_.Pop(buffer, static_cast<size_t>(size)));
    if (n > 0 && rx_.size() == 0 && !lost_) device_->ReceiveQueueEmptied();
    return errors_ != 0 ? -n : n;
  }

  int Write(const uint8_t* buffer, int count) {
    if (count <= 0) return 0;
    if (lost_) return count;  // a vanished device swallows what is sent, so no sender waits
    const size_t outstanding = Outstanding();
    const size_t room = tx_.capacity() > outstanding ? tx_.capacity() - outstanding : 0;
    const size_t n = tx_.Push(buffer, std::min(static_cast<size_t>(count), room));
    Drain();
    return static_cast<int>(n);
  }

  uint16_t TakeErrors(ComStat* status) {
    const uint16_t errors = errors_;
    errors_ = 0;
    if (status != nullptr) {
      status->cbInQue = static_cast<uint16_t>(rx_.size());
      status->cbOutQue = static_cast<uint16_t>(std::min<size_t>(Outstanding(), 0xFFFF));
    }
    return errors;
  }

  int lostError() const { return lost_ ? lostError_ : 0; }

  std::vector<DeviceNotice> TakeNotices() { return std::exchange(notices_, {}); }

  void Flush(int queue) {
    if (queue == kTransmitQueue) tx_.Clear();
    if (queue == kReceiveQueue) rx_.Clear();
  }

  void EnableNotification(CommNotifySink* sink, int receiveThreshold, int transmitThreshold) {
    sink_ = sink;
    receiveThreshold_ = sink != nullptr ? receiveThreshold : 0;
    transmitThreshold_ = sink != nullptr ? transmitThreshold : 0;
    pending_ = 0;
    if (sink_ != nullptr) CheckReceive();
    if (sink_ == nullptr) output_.stop();
  }

  // DeviceEvents
  void DeviceReceived(const uint8_t* data, size_t count) override {
    if (lost_) return;
    if (rx_.Push(data, count) < count) errors_ |= CE_RXOVER;
    CheckReceive();
  }
  void DeviceBreak() override { errors_ |= CE_BREAK; }
  void DeviceLineError() override { errors_ |= CE_FRAME; }
  void DeviceOverrun() override { errors_ |= CE_RXOVER; }
  void DeviceWritable() override { Drain(); }
  void DeviceLost(int error) override {
    lost_ = true;
    lostError_ = error != 0 ? error : EIO;
    rx_.Clear();
    tx_.Clear();
    idle_.stop();
    output_.stop();
  }
  void DeviceNoticed(const DeviceNotice& notice) override {
    // Nobody may be looking (a download runs): the oldest go first.
    if (notices_.size() == kKeptNotices) notices_.erase(notices_.begin());
    notices_.push_back(notice);
  }
  size_t ReceiveRoom() const override { return lost_ ? 0 : rx_.room(); }
  void DeviceTurnBegan() override { ++turns_; }
  void DeviceTurnEnded() override {
    if (--turns_ > 0) return;
    // Inside the listener's own call (a box's loop) what is raised waits for the queued call
    // made when it was raised.
    if (!notifying_) Tell();  // the last act: the listener may close the port
  }

 private:
  // The layer's queue and what the device still holds: the whole transmit path.
  size_t Outstanding() const { return tx_.size() + (lost_ ? 0 : device_->Pending()); }

  void Drain() {
    uint8_t chunk[256];
    bool moved = false;
    while (tx_.size() > 0 && !lost_) {
      const size_t n = tx_.Peek(chunk, sizeof chunk);
      const size_t sent = device_->Send(chunk, n);
      tx_.Drop(sent);
      moved = moved || sent > 0;
      if (sent < n) break;
    }
    if (moved) CheckTransmit();
  }

  void CheckTransmit() {
    if (transmitThreshold_ <= 0 || lost_) return;
    if (Outstanding() < static_cast<size_t>(transmitThreshold_)) {
      Raise(CN_TRANSMIT);
    } else if (tx_.size() == 0 && !output_.isActive()) {
      output_.start();  // only the device holds bytes: nothing else will say when they left
    }
  }

  void CheckReceive() {
    if (receiveThreshold_ <= 0 || rx_.size() == 0) return;
    if (rx_.size() >= static_cast<size_t>(receiveThreshold_)) {
      Raise(CN_RECEIVE);
    } else if (!idle_.isActive()) {
      idle_.start();
    }
  }

  // Several bits merge into one notification. Raised in a turn of the device's own, they are
  // told at its end; otherwise (inside the listener's call into the port, or while it is
  // being told) by a queued call on the GUI thread, never back into the caller.
  void Raise(uint16_t bits) {
    pending_ |= bits;
    if (turns_ > 0 && !notifying_) return;
    if (posted_) return;
    posted_ = true;
    QMetaObject::invokeMethod(
        &context_,
        [this] {
          posted_ = false;
          Tell();
        },
        Qt::QueuedConnection);
  }

  // The port may be gone when this returns: the listener may have closed it.
  void Tell() {
    const uint16_t bits = std::exchange(pending_, 0);
    if (sink_ == nullptr || bits == 0) return;
    const QPointer<QObject> alive(&context_);
    const bool outer = std::exchange(notifying_, true);
    sink_->WMCommNotify(bits);
    if (alive) notifying_ = outer;
  }

  std::unique_ptr<CommDevice> device_;
  ByteQueue rx_;
  ByteQueue tx_;
  uint16_t errors_ = 0;
  bool lost_ = false;
  int lostError_ = 0;
  CommNotifySink* sink_ = nullptr;
  int receiveThreshold_ = 0;
  int transmitThreshold_ = 0;
  uint16_t pending_ = 0;
  bool posted_ = false;     // a queued notification is on its way
  bool notifying_ = false;  // the listener is being told
  int turns_ = 0;           // inside a turn of the device's (or the port's timers') own
  std::vector<DeviceNotice> notices_;
  QObject context_;  // destroyed with the port, taking queued notifications with it
  QTimer idle_;
  QTimer output_;
};

SerialPorts::SerialPorts(DeviceOpener opener) : opener_(std::move(opener)) {}

SerialPorts::~SerialPorts() = default;

int SerialPorts::BuildCommDCB(std::string_view definition, Dcb& dcb) {
  // "COMn baud,parity,data,stop"
  const size_t space = definition.find(' ');
  if (space == std::string_view::npos) return -1;
  std::string fields(definition.substr(space + 1));
  uint32_t baud = 0;
  size_t i = 0;
  while (i < fields.size() && std::isdigit(static_cast<unsigned char>(fields[i]))) {
    baud = baud * 10 + static_cast<uint32_t>(fields[i++] - '0');
  }
  if (baud == 0 || i + 6 != fields.size() || fields[i] != ',' || fields[i + 2] != ',' ||
      fields[i + 4] != ',') {
    return -1;
  }
  const char parity = static_cast<char>(std::tolower(static_cast<unsigned char>(fields[i + 1])));
  const char data = fields[i + 3];
  const char stop = fields[i + 5];
  if ((parity != 'n' && parity != 'o' && parity != 'e') || data < '5' || data > '8' ||
      (stop != '1' && stop != '2')) {
    return -1;
  }
  dcb.BaudRate = baud;
  dcb.Parity = parity == 'n' ? 0 : parity == 'o' ? 1 : 2;
  dcb.ByteSize = static_cast<uint8_t>(data - '0');
  dcb.StopBits = stop == '1' ? 0 : 2;
  return 0;
}

SerialPorts::Port* SerialPorts::Find(int16_t id) const {
  if (id < 0 || static_cast<size_t>(id) >= ports_.size()) return nullptr;
  return ports_[static_cast<size_t>(id)].get();
}

int16_t SerialPorts::OpenComm(std::string_view name, uint16_t receiveQueue,
                              uint16_t transmitQueue) {
  lastOpenError_ = 0;
  lastOpenProblem_.clear();
  const int number = ComNumber(name);
  if (number < 1) return IE_BADID;
  const auto id = static_cast<int16_t>(number - 1);
  if (Find(id) != nullptr) return IE_OPEN;
  errno = 0;
  OpenedDevice opened = opener_ ? opener_(name) : OpenedDevice{};
  std::unique_ptr<CommDevice> device = std::move(opened.device);
  if (!device) {
    lastOpenError_ = errno != 0 ? errno : ENODEV;
    lastOpenProblem_ = std::move(opened.problem);
    return IE_HARDWARE;
  }
  if (ports_.size() <= static_cast<size_t>(id)) ports_.resize(static_cast<size_t>(id) + 1);
  ports_[static_cast<size_t>(id)] =
      std::make_unique<Port>(std::move(device), receiveQueue > 0 ? receiveQueue : 1,
                             transmitQueue > 0 ? transmitQueue : 1);
  return id;
}

int SerialPorts::LostError(int16_t id) const {
  const Port* port = Find(id);
  return port != nullptr ? port->lostError() : 0;
}

bool SerialPorts::ConfigureDevice(int16_t id, std::string_view settings) {
  Port* port = Find(id);
  if (port == nullptr) return false;
  port->device().Configure(settings);
  return true;
}

std::vector<DeviceNotice> SerialPorts::TakeNotices(int16_t id) {
  Port* port = Find(id);
  return port != nullptr ? port->TakeNotices() : std::vector<DeviceNotice>{};
}

int SerialPorts::SetCommState(const Dcb& dcb) {
  Port* port = Find(static_cast<int16_t>(dcb.Id));
  if (port == nullptr) return IE_BADID;
  LineState line;
  line.baud = dcb.BaudRate;
  line.dtr = (dcb.Flags & kDcbDtrDisable) == 0;
  line.rts = (dcb.Flags & kDcbRtsDisable) == 0;
  port->device().SetLine(line);
  return 0;
}

int SerialPorts::ReadComm(int16_t id, uint8_t* buffer, int size) {
  Port* port = Find(id);
  return port != nullptr ? port->Read(buffer, size) : -1;
}

int SerialPorts::WriteComm(int16_t id, const uint8_t* buffer, int count) {
  Port* port = Find(id);
  return port != nullptr ? port->Write(buffer, count) : -1;
}

uint16_t SerialPorts::GetCommError(int16_t id, ComStat* status) {
  Port* port = Find(id);
  if (port == nullptr) {
    if (status != nullptr) *status = ComStat{};
    return CE_MODE;
  }
  return port->TakeErrors(status);
}

int SerialPorts::FlushComm(int16_t id, int queue) {
  Port* port = Find(id);
  if (port == nullptr) return IE_BADID;
  port->Flush(queue);
  return 0;
}

int SerialPorts::CloseComm(int16_t id) {
  if (Find(id) == nullptr) return -1;
  ports_[static_cast<size_t>(id)].reset();
  return 0;
}

bool SerialPorts::EnableCommNotification(int16_t id, CommNotifySink* sink, int receiveThreshold,
                                         int transmitThreshold) {
  Port* port = Find(id);
  if (port == nullptr) return false;
  port->EnableNotification(sink, receiveThreshold, transmitThreshold);
  return true;
}

}  // namespace zelvoran
