// Fuzzes the board stand-in's ears: the command reader of its DSP program and its boot code,
// driven as the serial line drives them. The input is a script: each step's first byte says
// what happens (bytes sent at some rate, the control lines set, time run), the bytes after it
// are what is sent. The stand-in never stops answering, and its memories hold what they can.
#include <vector>

#include "board/boot_code.h"
#include "board/dsp_program.h"

namespace {

using namespace zelvoran;
using namespace zelvoran::board;

constexpr uint32_t kRates[] = {1200, 19200, 57600, 9600};

struct Board {
  DspProgram program{BoardSetup{}};
  BootCode boot;
  LineState line;
  std::vector<uint8_t> out;

  void Send(const uint8_t* data, size_t count) {
    if (boot.mode() == BootCode::Mode::kProgram) {
      program.Receive(data, count);
    } else {
      boot.Receive(data, count, line.baud);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Board board;
  size_t at = 0;
  while (at < size) {
    const uint8_t step = data[at++];
    const size_t count = std::min<size_t>(step >> 3, size - at);
    switch (step & 7) {
      case 0:
      case 1:
      case 2:
        board.Send(data + at, count);
        at += count;
        break;
      case 3:
        board.line.baud = kRates[count % 4];
        break;
      case 4:
        board.line.dtr = (count & 1) != 0;
        board.line.rts = (count & 2) != 0;
        board.boot.LineChanged(board.line);
        break;
      default:
        for (size_t ms = 0; ms <= count; ++ms) board.program.RunMillisecond(board.out);
        board.out.clear();
        break;
    }
  }
  if (board.program.thresholdQuarterDb() > 255 || board.boot.Memory(3).size() != 2 * kMemoryWords) {
    __builtin_trap();
  }
  return 0;
}
