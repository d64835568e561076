// The message pump of a Qt application; Terminate() marks the shutdown and ends the loops.
#pragma once

#include "platform/message_pump.h"

namespace zelvoran {

class QtMessagePump : public MessagePump {
 public:
  void ProcessMessages() override;
  bool Terminated() const override { return terminated_; }
  void Terminate();

 private:
  bool terminated_ = false;
};

}  // namespace zelvoran
