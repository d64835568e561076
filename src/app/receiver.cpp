// The hub's link work: opening the port, the notification handler and the receive loop.
#include "app/receiver.h"

#include "link/commands.h"
#include "link/frame_codec.h"
#include "link/line_control.h"

namespace zelvoran {

Receiver::Receiver(SerialPorts& ports, MessagePump& pump, ReceiverView& view)
    : ports_(ports),
      pump_(pump),
      view_(view),
      timeBase_(state_, view),
      stats_(view),
      naming_(state_),
      periods_(state_, *this, *this, naming_),
      detections_(state_, periods_, *this, view) {
  waterfalls_.reserve(kWaterfalls);
  for (int i = 0; i < kWaterfalls; ++i) waterfalls_.emplace_back(state_, view_, i);
}

void Receiver::ResetDecoder() {
  state_.RxState = kRxRaw;
  state_.RxEscape = false;
  state_.PpsTime = -1;
  state_.NmeaTime = -1;
}

bool Receiver::OpenPort() {
  SerialPorts::BuildCommDCB("COM1 1200,n,8,1", state_.CommDcb);
  state_.CommId = ports_.OpenComm(state_.ComPortName, kReceiveQueueSize, kTransmitQueueSize);
  state_.CommDcb.Id = static_cast<uint8_t>(state_.CommId & 0xFF);
  state_.TxHead = 0;
  state_.TxTail = 0;
  return state_.CommId >= 0;
}

void Receiver::StartStream(CommNotifySink* sink) {
  SetBaudRate(state_, ports_, kRunBaud);
  ports_.EnableCommNotification(state_.CommId, sink, kNotifyThreshold, kNotifyThreshold);
  PumpTx(state_, ports_);
}

void Receiver::ResumeLink(CommNotifySink* sink) {
  state_.TxHead = 0;
  state_.TxTail = 0;
  StartStream(sink);
  SendSettings();
}

void Receiver::StopNotifications() {
  ports_.EnableCommNotification(state_.CommId, nullptr, 0, 0);
}

void Receiver::ClosePort() {
  StopNotifications();
  ports_.FlushComm(state_.CommId, kTransmitQueue);
  ports_.FlushComm(state_.CommId, kReceiveQueue);
  ports_.CloseComm(state_.CommId);
}

void Receiver::SendSettings() {
  SendGain(state_, ports_, static_cast<uint8_t>(state_.CodecGain & 0xFF));
  SendThreshold(state_, ports_, state_.Threshold);
  SendPpsPolarity(state_, ports_, state_.PpsInverted);
}

void Receiver::WMCommNotify(uint16_t notification) {
  if ((ports_.GetCommError(state_.CommId, nullptr) & CE_RXOVER) != 0) {
    ports_.FlushComm(state_.CommId, kReceiveQueue);
  }
  if ((notification & CN_RECEIVE) != 0) ReceiveBytes();
  if ((notification & CN_TRANSMIT) != 0) PumpTx(state_, ports_);
}

void Receiver::ReceiveBytes() {
  if (pump_.Terminated()) return;
  uint8_t buffer[256];
  for (;;) {
    const int n = ports_.ReadComm(state_.CommId, buffer, sizeof buffer);
    if (n < 0) receivedBytes_ += static_cast<uint64_t>(-n);  // heard, though dropped
    if (n <= 0) return;
    receivedBytes_ += static_cast<uint64_t>(n);
    Decode(buffer, static_cast<size_t>(n));
  }
}

void Receiver::Decode(const uint8_t* bytes, size_t count) {
  DecodeBytes(state_, bytes, count, *this);
}

void Receiver::AddLogLine(const std::string& line) {
  const auto report = log_.AddLogLine(line);
  view_.LogLineAdded(line);
  if (report) view_.LogFileFailed(*report);
}

}  // namespace zelvoran
