// Opens what zelvoran-dsp's options name: the audio, the UTC source and the engine's setup.
#pragma once

#include <memory>
#include <string>

#include "dsp/dsp_options.h"
#include "dsp/software_board.h"

namespace zelvoran::dsp {

class CaptureDevice;

struct BoardInput {
  std::unique_ptr<AudioSource> audio;
  CaptureDevice* capture = nullptr;  // the sound card within `audio`, for live input
  std::unique_ptr<UtcSource> utc;
  SoftwareBoardSetup setup;
};

// False with the one line that says why when a source cannot be opened or does not fit the
// options (a mono input with a PPS channel named). The live input tells `input.setup.notice`,
// set before, of its going and coming.
bool OpenBoardInput(const DspOptions& options, BoardInput& input, std::string& error);

}  // namespace zelvoran::dsp
