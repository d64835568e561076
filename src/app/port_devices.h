// Opens the device a COM name stands for: the board stand-in for "sim", the software board
// for "dsp", else a tty.
#pragma once

#include <string>

#include "platform/comm.h"

namespace zelvoran {

DeviceOpener MakeDeviceOpener(std::string settingsFile);

}  // namespace zelvoran
