// The hub of the receiver: owns the state and the core objects, routes each decoded byte by
// RxState, and speaks to the screen only through ReceiverView. The GUI and the headless
// replay run the same hub.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/receiver_state.h"
#include "app/receiver_view.h"
#include "app/sounder_naming.h"
#include "display/chirp_log.h"
#include "display/waterfall.h"
#include "platform/comm.h"
#include "platform/message_pump.h"
#include "stats/stat_table.h"
#include "timing/detection.h"
#include "timing/period_analysis.h"
#include "timing/time_base.h"

namespace zelvoran {

constexpr uint16_t kReceiveQueueSize = 8192;
constexpr uint16_t kTransmitQueueSize = 256;
constexpr int kNotifyThreshold = 16;
constexpr uint16_t kRunBaud = 19200;

class Receiver : private DetectionLog, private SounderTable {
 public:
  Receiver(SerialPorts& ports, MessagePump& pump, ReceiverView& view);

  ReceiverState& state() { return state_; }
  const ReceiverState& state() const { return state_; }
  SerialPorts& ports() { return ports_; }
  StatTable& stats() { return stats_; }
  ChirpLog& log() { return log_; }
  // The catalogue and the station's position, naming log lines and table rows.
  SounderNaming& naming() { return naming_; }
  const SounderNaming& naming() const { return naming_; }
  Waterfall& waterfall(int i) { return waterfalls_[static_cast<size_t>(i)]; }
  const Waterfall& waterfall(int i) const { return waterfalls_[static_cast<size_t>(i)]; }
  const StatTable& stats() const { return stats_; }

  // Decoder and time base back to their start: nothing decoded, no time set.
  void ResetDecoder();
  // Builds CommDcb, opens ComPortName and empties the transmit ring. False when the port
  // did not open (CommId is then negative).
  bool OpenPort();
  // Rate and notifications for the running stream; what waits in the ring goes out.
  void StartStream(CommNotifySink* sink);
  // A port (re)opened while running: the ring's old contents dropped, then the stream
  // started and the settings sent, as at start-up but without a download.
  void ResumeLink(CommNotifySink* sink);
  void StopNotifications();
  // Notifications off, both queues flushed, the port closed.
  void ClosePort();
  // Gain, threshold and PPS polarity, as the board must be told after every start.
  void SendSettings();

  // The handler of the port's notifications.
  void WMCommNotify(uint16_t notification);
  // Reads everything the receive queue holds and decodes it.
  void ReceiveBytes();
  // Decodes bytes exactly as they came over the line.
  void Decode(const uint8_t* bytes, size_t count);

  // The decoder's handlers.
  void RawSample(uint8_t sample) { RawSamples(&sample, 1); }
  void RawSamples(const uint8_t* samples, size_t count) {
    timeBase_.RawSamples(samples, count, [this](const uint8_t* run, size_t n, int32_t firstMs) {
      lastTimeMs_ = firstMs + static_cast<int32_t>(n) - 1;
      FeedWaterfalls(run, n, firstMs);
    });
  }
  // Every timed raw sample goes to the eight waterfalls, in index order; a run of samples
  // one millisecond apart goes in one call.
  void FeedWaterfalls(const uint8_t* samples, size_t count, int32_t firstTimeMs) {
    for (Waterfall& w : waterfalls_) w.AddSamples(samples, count, firstTimeMs);
  }
  void NmeaMessageByte(uint8_t b) { timeBase_.NmeaMessageByte(b); }
  void PpsMessageByte(uint8_t b) { timeBase_.PpsMessageByte(b); }
  void DetectMessageByte(uint8_t b) { detections_.DetectMessageByte(b); }

  // Millisecond of day of the latest timed raw sample.
  int32_t lastTimeMs() const { return lastTimeMs_; }
  // Bytes read from the port so far: it moves exactly while the link is alive.
  uint64_t receivedBytes() const { return receivedBytes_; }
  // The time box says the board is not heard.
  void ShowNoEvm() { view_.SetTimeText(" NO EVM"); }
  // The time box says the board has told it sends nothing more (its recording ran out).
  void ShowBoardEnded() { view_.SetTimeText(" ENDED"); }

 private:
  // DetectionLog and SounderTable: where detections and the period analysis deliver.
  void AddLogLine(const std::string& line) override;
  void SetLogCaption(const std::string& caption) override { view_.SetLogCaption(caption); }
  void AddStat(const std::string& first, const std::string& last, uint16_t period,
               long double phase) override {
    stats_.AddStat(first, last, period, phase);
  }

  ReceiverState state_;
  SerialPorts& ports_;
  MessagePump& pump_;
  ReceiverView& view_;
  TimeBase timeBase_;
  StatTable stats_;
  ChirpLog log_;
  SounderNaming naming_;
  PeriodAnalysis periods_;
  DetectionRecords detections_;
  std::vector<Waterfall> waterfalls_;
  int32_t lastTimeMs_ = kNoTime;
  uint64_t receivedBytes_ = 0;
};

}  // namespace zelvoran
