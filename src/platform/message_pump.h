// The application's message pump as long operations see it: run pending events, and ask
// whether the application is shutting down.
#pragma once

namespace zelvoran {

class MessagePump {
 public:
  virtual void ProcessMessages() = 0;
  virtual bool Terminated() const = 0;

 protected:
  ~MessagePump() = default;
};

}  // namespace zelvoran
