// Fuzzes every program's options and the device entries: the input is a program's number and
// its arguments separated by NUL bytes. Each reading ends in options to run with, or in the
// help, the version or one line that says what is wrong, with the matching exit code.
#include <string>
#include <vector>

#include "app/replay.h"
#include "board/board_options.h"
#include "board/sim_options.h"
#include "dsp/dsp_device_options.h"
#include "dsp/dsp_options.h"
#include "dsp/synth_options.h"

namespace {

using namespace zelvoran;

template <typename Options>
void Check(const options::Parsed<Options>& parsed) {
  const auto* ending = std::get_if<options::Ending>(&parsed);
  if (ending == nullptr) return;
  if (ending->exitCode != 0 && ending->exitCode != 2) __builtin_trap();
  if (ending->text.empty()) __builtin_trap();
}

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> args;
  size_t start = 0;
  for (size_t nul; (nul = text.find('\0', start)) != std::string::npos; start = nul + 1) {
    args.push_back(text.substr(start, nul - start));
  }
  if (start < text.size()) args.push_back(text.substr(start));
  return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<std::string> args = Split(text);
  switch (data[0] % 6) {
    case 0:
      Check(ParseReplayArgs(args));
      break;
    case 1:
      Check(board::ParseBoardArgs(args));
      break;
    case 2:
      Check(dsp::ParseDspArgs(args));
      break;
    case 3:
      Check(dsp::ParseSynthArgs(args));
      break;
    case 4: {
      const auto sim = board::ParseSimOptions(text);
      if (sim && !(sim->speed > 0 && sim->speed <= 100000)) __builtin_trap();
      break;
    }
    default: {
      std::string error;
      const auto entry = dsp::ParseDspDevice(text, error);
      if (!entry && error.empty()) __builtin_trap();
      if (entry && !(entry->speed > 0 && entry->speed <= 1000)) __builtin_trap();
      break;
    }
  }
  return 0;
}
