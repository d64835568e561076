// Fuzzes the load-file reader through the whole loader: any file must end in a result code,
// never a crash or a hang. The board always answers, so every section gets read.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "link/evm_loader.h"

namespace {

using namespace zelvoran;

struct Clock : TickCounter, MessagePump {
  uint32_t Ticks() override { return now; }
  void ProcessMessages() override { ++now; }
  bool Terminated() const override { return false; }
  uint32_t now = 0;
};

// Answers the divider with a break and anything after it with a byte.
struct Board : CommDevice {
  void Attach(DeviceEvents* e) override { events = e; }
  size_t Send(const uint8_t*, size_t count) override {
    if (events != nullptr) {
      events->DeviceBreak();
      const uint8_t ack = 6;
      events->DeviceReceived(&ack, 1);
    }
    return count;
  }
  void SetLine(const LineState&) override {}
  DeviceEvents* events = nullptr;
};

const std::string& Path() {
  static const std::string path = "/dev/shm/zelvoran-coff-fuzz-" + std::to_string(getpid());
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::FILE* file = std::fopen(Path().c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  SerialPorts ports([](std::string_view) { return std::make_unique<Board>(); });
  LinkState s;
  s.CommId = ports.OpenComm("COM1", 8192, 256);
  SerialPorts::BuildCommDCB("COM1 1200,n,8,1", s.CommDcb);
  s.CommDcb.Id = static_cast<uint8_t>(s.CommId);
  Clock clock;
  EvmLoader loader(s, ports, clock, clock);
  loader.LoadEvm(Path(), 57600, true);
  const int16_t code = loader.TakeLoadResult();
  if (code < 0 || code > 11) __builtin_trap();
  return 0;
}
