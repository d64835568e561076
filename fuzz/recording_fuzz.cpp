// Fuzzes the recording reader through the software board: any file is refused with a line
// that says why, or is read by libsndfile and run through the board to its end (or for a
// bounded number of blocks, as a tiny file can decode to a long recording).
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dsp/recording_source.h"
#include "dsp/software_board.h"

namespace {

constexpr int kMostSteps = 64;

const std::string& Path() {
  static const std::string path = "/dev/shm/zelvoran-recording-fuzz-" + std::to_string(getpid());
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zelvoran::dsp;
  std::FILE* file = std::fopen(Path().c_str(), "wb");
  if (file == nullptr) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);

  std::string error;
  const auto source = RecordingSource::Open(Path(), error);
  if (!source) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  SoftwareBoardSetup setup;
  setup.startSecondOfDay = 86399.5;  // across midnight
  setup.pps = source->Channels() == 2 ? PpsChannel::Right : PpsChannel::None;
  SoftwareBoard board(*source, setup);
  std::vector<uint8_t> stream;
  for (int step = 0; step < kMostSteps && board.Step(stream); ++step) stream.clear();
  return 0;
}
