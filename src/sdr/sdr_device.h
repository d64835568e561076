// The SDR behind the serial layer, as the device "sdr": zelvoran-sdr's engine on a thread of
// its own, handing its bytes over a ring to the GUI thread as a UART would, exactly as the
// software board does. Like the board it answers its boot code, and the line's baud rate must
// be the stream's 19200.
#pragma once

#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "board/boot_code.h"
#include "dsp/board_notice.h"
#include "dsp/byte_ring.h"
#include "dsp/notice_queue.h"
#include "platform/byte_queue.h"
#include "platform/comm_device.h"
#include "sdr/sdr_board.h"
#include "sdr/sdr_device_options.h"
#include "sdr/sdr_input.h"

namespace zelvoran::sdr {

class SdrDevice final : public CommDevice {
 public:
  // nullptr, with `error` saying why, when the source does not open. `report` is told every
  // notice too, on the engine's thread.
  static std::unique_ptr<SdrDevice> Open(const SdrDeviceOptions& options, std::string& error,
                                         dsp::NoticeSink report = {});
  ~SdrDevice() override;

  void Attach(DeviceEvents* events) override;
  size_t Send(const uint8_t* data, size_t count) override;
  void SetLine(const LineState& line) override;

 private:
  SdrDevice(SdrInput input, const SdrDeviceOptions& options, dsp::NoticeSink report);
  void Run();
  void TakeCommands(std::vector<uint8_t>& into);
  bool PushOut(const std::vector<uint8_t>& bytes);
  void Deliver();

  SdrInput input_;
  SdrBoard board_;
  const double speed_;
  const dsp::NoticeSink report_;
  dsp::NoticeQueue notices_;

  // GUI thread.
  DeviceEvents* events_ = nullptr;
  board::BootCode boot_;
  LineState line_;
  QTimer timer_;

  dsp::ByteRing out_;
  std::atomic<bool> talking_{true};  // false while the boot code runs: the stream is not sent
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  ByteQueue commands_;  // under mutex_
  std::thread engine_;
};

}  // namespace zelvoran::sdr
