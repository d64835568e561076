// The software board behind the serial layer, as the device "dsp": the board of a sound card
// or a recording, with its GPS, on an engine device of its own.
#pragma once

#include <memory>
#include <string>

#include "dsp/board_notice.h"
#include "dsp/dsp_device_options.h"
#include "dsp/engine_device.h"

namespace zelvoran::dsp {

// nullptr, with `error` saying why, when a source does not open. A recording with no start
// time starts at the computer's clock. `report` is told every notice too, on the thread that
// made it (the engine's, mostly).
std::unique_ptr<EngineDevice> OpenDspDevice(const DspDeviceOptions& options, std::string& error,
                                            NoticeSink report = {});

}  // namespace zelvoran::dsp
