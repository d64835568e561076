// Line rate of the port to the board.
#pragma once

#include <cstdint>

#include "link/link_state.h"
#include "platform/comm.h"

namespace zelvoran {

// Writes `baud` into CommDcb and applies it to the port.
void SetBaudRate(LinkState& s, SerialPorts& ports, uint16_t baud);

}  // namespace zelvoran
