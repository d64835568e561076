// A software board behind the serial layer. It stands for a separate processor: the engine
// runs on a thread of its own and hands its bytes over a ring, as a UART would, to the GUI
// thread, which passes them to the port's receive queue. Commands go the other way through a
// locked queue the engine empties between blocks. Like the board it answers its boot code,
// and the line's baud rate must be the stream's 19200. A recording waits for that (and for the
// boot code to be done) before it plays, a few seconds at most, so its first seconds are not
// lost while the receiver starts; live input runs on as a board's stream would. What the board
// has to tell the listener reaches the port as the device's notices.
#pragma once

#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "board/boot_code.h"
#include "dsp/board_notice.h"
#include "dsp/byte_ring.h"
#include "dsp/device_engine.h"
#include "dsp/notice_queue.h"
#include "platform/byte_queue.h"
#include "platform/comm_device.h"

namespace zelvoran::dsp {

class EngineDevice final : public CommDevice {
 public:
  // The receiver sets the line within about 0.2 s of opening the port, booting the board
  // included, and its loader gives up within 1.7 s; a listener that opens the port and never
  // sets its line still gets the stream soon.
  static constexpr std::chrono::steady_clock::duration kMostHeld = std::chrono::seconds(3);
  // A recording is paced to `speed` times real time, held for at most `mostHeld` at a time
  // while the receiver is not listening; live input is paced by its device.
  struct Pacing {
    bool recording = false;
    double speed = 1.0;
    std::chrono::steady_clock::duration mostHeld = kMostHeld;
  };

  // `notices` is the queue the engine's sources already post to; `report` is told every
  // notice too, on the thread that made it.
  EngineDevice(std::unique_ptr<DeviceEngine> engine, std::unique_ptr<NoticeQueue> notices,
               NoticeSink report, Pacing pacing);
  ~EngineDevice() override;

  void Attach(DeviceEvents* events) override;
  size_t Send(const uint8_t* data, size_t count) override;
  void SetLine(const LineState& line) override;
  void ReceiveQueueEmptied() override;
  // Handed to the engine between blocks, on its thread.
  void Configure(std::string_view settings) override;

  // Why the engine stopped ("recording ended"), empty while it runs.
  std::string Ended() const;

 private:
  void Run();
  void TakeCommands(std::vector<uint8_t>& into);
  void TakeSettings();
  bool PushOut(const std::vector<uint8_t>& bytes);
  void Deliver();
  void DeliverBytes();
  void Listened();

  const std::unique_ptr<NoticeQueue> notices_;  // outlives the engine's sources, which post to it
  const std::unique_ptr<DeviceEngine> engine_;
  const NoticeSink report_;
  const Pacing pacing_;

  // GUI thread.
  DeviceEvents* events_ = nullptr;
  board::BootCode boot_;
  LineState line_;
  QTimer timer_;
  QTimer refill_;        // delivers again once the receiver has read what it had
  bool behind_ = false;  // the last delivery stopped for want of room in the receive queue

  ByteRing out_;
  std::atomic<bool> talking_{true};  // false while the boot code runs: the stream is not sent
  std::atomic<bool> heard_{false};   // talking, and the line at the stream's rate
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  ByteQueue commands_;        // under mutex_
  std::string settings_;      // under mutex_: the latest Configure
  bool newSettings_ = false;  // under mutex_: not yet handed to the engine
  std::string ended_;         // under mutex_
  std::thread thread_;
};

}  // namespace zelvoran::dsp
