// Line rate of the port to the board.
#pragma once

#include <cstdint>

#include "app/receiver_state.h"
#include "platform/comm.h"

namespace zelvoran {

// Writes `baud` into CommDcb and applies it to the port.
void SetBaudRate(ReceiverState& s, SerialPorts& ports, uint16_t baud);

}  // namespace zelvoran
