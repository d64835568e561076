// Fuzzes the stand-in's scenario file: any text is refused with a line that says where, or
// gives sounders within their ranges, which the stand-in then plays for two seconds.
#include <string>
#include <vector>

#include "board/dsp_program.h"
#include "board/scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zelvoran::board;
  auto parsed = ParseScenario(std::string(reinterpret_cast<const char*>(data), size));
  if (const auto* problem = std::get_if<std::string>(&parsed)) {
    if (problem->rfind("scenario line ", 0) != 0) __builtin_trap();
    return 0;
  }
  BoardSetup setup;
  setup.scenario = std::get<Scenario>(std::move(parsed));
  if (!(setup.scenario.dialKHz > 0 && setup.scenario.dialKHz < 30000)) __builtin_trap();
  for (const Sounder& s : setup.scenario.sounders) {
    if (s.period < 60 || s.period > 32767 || !(s.chirp >= 0 && s.chirp < s.period) ||
        !(s.heard >= 0 && s.heard <= 1)) {
      __builtin_trap();
    }
  }
  setup.startMs = 86'399'000;  // across midnight
  DspProgram board(setup);
  std::vector<uint8_t> line;
  for (int ms = 0; ms < 2000; ++ms) board.RunMillisecond(line);
  return 0;
}
