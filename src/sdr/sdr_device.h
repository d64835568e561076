// The SDR behind the serial layer, as the device "sdr": zelvoran-sdr's board on an engine
// device of its own, exactly as the software board runs.
#pragma once

#include <memory>
#include <string>

#include "dsp/board_notice.h"
#include "dsp/engine_device.h"
#include "sdr/sdr_device_options.h"

namespace zelvoran::sdr {

// nullptr, with `error` saying why, when the source does not open. `report` is told every
// notice too, on the engine's thread.
std::unique_ptr<dsp::EngineDevice> OpenSdrDevice(const SdrDeviceOptions& options,
                                                 std::string& error, dsp::NoticeSink report = {});

}  // namespace zelvoran::sdr
