// The board stand-in behind the serial layer: the DSP program's stream paced by the clock
// (faster when a speed is set), commands handed to the program.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <vector>

#include "board/boot_code.h"
#include "board/dsp_program.h"
#include "board/sim_options.h"
#include "platform/comm_device.h"

namespace zelvoran::board {

class BoardDevice : public CommDevice {
 public:
  BoardDevice(const SimOptions& options, const BoardSetup& setup);
  ~BoardDevice() override;

  void Attach(DeviceEvents* events) override;
  size_t Send(const uint8_t* data, size_t count) override;
  void SetLine(const LineState& line) override;
  void ReceiveQueueEmptied() override;

  const DspProgram& program() const { return program_; }
  const BootCode& boot() const { return boot_; }

  // The board's start: the computer clock's UTC millisecond of day.
  static BoardSetup SetupFromClock();

 private:
  void Run();
  void Deliver(bool garble);

  SimOptions options_;
  DspProgram program_;
  BootCode boot_;
  DeviceEvents* events_ = nullptr;
  QTimer timer_;
  QTimer refill_;        // runs the board again once the receiver has read what it had
  bool behind_ = false;  // the last run stopped for want of room in the receive queue
  QElapsedTimer clock_;
  double runMs_ = 0;  // board milliseconds run since the clock started
  std::vector<uint8_t> line_;
  LineState lineState_;
};

}  // namespace zelvoran::board
