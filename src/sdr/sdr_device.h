// The SDR behind the serial layer, as the device "sdr": zelvoran-sdr's engine on a thread of
// its own, handing its bytes over a ring to the GUI thread as a UART would, exactly as the
// software board does. Like the board it answers its boot code, and the line's baud rate must
// be the stream's 19200. The receiver configures it with the sounders of its table
// (IonogramOrders): each one's sweep across the band is written as its ionogram, into the
// entry's out= folder or else the folder the receiver names.
#pragma once

#include <QTimer>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "board/boot_code.h"
#include "dsp/board_notice.h"
#include "dsp/byte_ring.h"
#include "dsp/notice_queue.h"
#include "platform/byte_queue.h"
#include "platform/comm_device.h"
#include "sdr/ionogram_orders.h"
#include "sdr/ionogram_schedule.h"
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
  void Configure(std::string_view settings) override;

 private:
  SdrDevice(SdrInput input, const SdrDeviceOptions& options, dsp::NoticeSink report);
  void Run();
  void TakeCommands(std::vector<uint8_t>& into);
  bool PushOut(const std::vector<uint8_t>& bytes);
  void Deliver();
  // The engine's thread: the receiver's latest orders, when they changed.
  void TakeOrders();
  void WriteIonogram(const Ionogram& ionogram, const IonogramHeader& header);
  // A problem of the ionograms told once, until another comes.
  void Tell(const std::string& problem);

  SdrInput input_;
  SdrBoard board_;
  const double speed_;
  const std::string entryFolder_;  // out= of the entry: wins over the receiver's folder
  const double sampleRate_;
  const double maxDelayS_;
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
  ByteQueue commands_;                    // under mutex_
  std::optional<IonogramOrders> orders_;  // under mutex_, not yet taken by the engine
  std::string ordersText_;                // the last settings given (GUI thread)

  // The engine's thread.
  IonogramSchedule ionograms_;
  std::string folder_;
  std::string told_;

  std::thread engine_;
};

}  // namespace zelvoran::sdr
